// Brisqo_Pro as it runs, with a probe that times what a person waits for at
// start-up, then quits. Prints one JSON line on its standard output:
//
//   window_s      process start to the main window's first painting
//   scan_start_s  process start to the first scan's start
//   finished_s    process start to "ScanFinishedNotification"
//   sized_s       process start to every entry of both lists sized
//   filled_s      process start to the applications list painted, after its
//                 last refresh, with every entry and every size
//   scan_to_filled_s  filled_s - scan_start_s
//   rss_MiB       resident memory when the list is filled
//   peak_MiB      peak resident memory until then
//   web_processes child processes of the program (web engine) at that time
//
// A figure that never came is null (60 s bound). Times start at the
// process's start as the kernel counts it (10 ms steps), so the dynamic
// loading of the program counts too.
//
// With --show-page it goes on after that line: it shows the product
// catalogue's page, closes it once the page has loaded and painted, waits
// for the page's process to end, and prints a second JSON line:
//
//   rss_before_page_MiB   resident memory when the list was filled
//   rss_page_shown_MiB    the program's resident memory with the page shown
//   web_rss_shown_MiB     the web processes' resident memory then (summed;
//                         they share much of it, see web_pss_shown_MiB)
//   web_pss_shown_MiB     their proportional share
//   web_processes_shown   the web processes then (zygotes and pages)
//   rss_page_closed_MiB   the program's resident memory after the page closed
//   web_rss_closed_MiB, web_pss_closed_MiB, web_processes_closed  the same
//   page_processes_closed page processes left (0 once the page has ended)
//
// By hand, e.g. under a virtual X server, where the web engine's OpenGL
// context counts:
//   BRISQO_ROOT=<sample Mac> xvfb-run -a build/bench/StartupProbe/Brisqo_Pro.app/Contents/MacOS/Brisqo_Pro --show-page
#include <QAbstractItemModel>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include <QByteArray>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/AppsList.h"
#include "catalogue/AppsListManager.h"
#include "foundation/AppNotification.h"
#include "leftovers/AppDependenciesList.h"
#include "lists/AppsListOutlineModel.h"
#include "lists/AppsListOutlineView.h"
#include "platform/NotificationCenter.h"
#include "pro/ProProgram.h"
#include "promotions/views/PellomarDialogWC.h"
#include "promotions/views/PromoWebView.h"

namespace {

// Seconds since the process started, from the kernel's start time of the
// process (in clock ticks since boot) and the boot-time clock.
double processStartSeconds() {
    std::ifstream stat("/proc/self/stat");
    std::string text((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
    const auto close = text.rfind(')');
    if (close == std::string::npos) return 0;
    std::istringstream fields(text.substr(close + 2));
    std::string field;
    // Fields after the name start at 3 (state); the start time is field 22.
    for (int i = 3; i < 22 && fields >> field; ++i) {
    }
    unsigned long long ticks = 0;
    fields >> ticks;
    return double(ticks) / double(sysconf(_SC_CLK_TCK));
}

double bootClockSeconds() {
    timespec now{};
    clock_gettime(CLOCK_BOOTTIME, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double g_start = 0;
bool g_showPage = false;
double sinceStart() { return bootClockSeconds() - g_start; }

double statusKiB(const char* key) {
    std::ifstream status("/proc/self/status");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(status, line))
        if (line.rfind(prefix, 0) == 0) return std::strtod(line.c_str() + prefix.size(), nullptr);
    return 0;
}

int childProcesses() {
    std::ifstream children("/proc/self/task/" + std::to_string(getpid()) + "/children");
    int count = 0;
    std::string pid;
    while (children >> pid) ++count;
    return count;
}

// The processes a process started, whichever of its threads started them.
std::vector<pid_t> processChildren(pid_t parent) {
    std::vector<pid_t> children;
    std::error_code ec;
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(parent) + "/task", ec)) {
        std::ifstream in(task.path() / "children");
        for (pid_t child; in >> child;) children.push_back(child);
    }
    return children;
}

double rollupKiB(pid_t pid, const char* key) {
    std::ifstream rollup("/proc/" + std::to_string(pid) + "/smaps_rollup");
    std::string line;
    const std::string prefix = std::string(key) + ":";
    while (std::getline(rollup, line))
        if (line.rfind(prefix, 0) == 0) return std::strtod(line.c_str() + prefix.size(), nullptr);
    return 0;
}

// The web engine's processes below this one: its zygotes (children) and the
// page processes they fork (grandchildren), or, where the engine runs without
// zygotes, the page processes it starts itself (children).
struct WebProcesses {
    int count = 0;
    int pages = 0;
    double rssMiB = 0;
    double pssMiB = 0;
};

bool isZygote(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline");
    const std::string line((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return line.find("--type=zygote") != std::string::npos;
}

WebProcesses webProcesses() {
    WebProcesses web;
    auto add = [&web](pid_t pid, bool page) {
        ++web.count;
        if (page) ++web.pages;
        web.rssMiB += rollupKiB(pid, "Rss") / 1024.0;
        web.pssMiB += rollupKiB(pid, "Pss") / 1024.0;
    };
    for (pid_t child : processChildren(getpid())) {
        const bool zygote = isZygote(child);
        add(child, !zygote);
        if (!zygote) continue;
        for (pid_t page : processChildren(child)) add(page, true);
    }
    return web;
}

bool allSized(const std::shared_ptr<AppsList>& list) {
    bool sized = true;
    list->iterateAllItemsWithAction([&](const AppsContainerPtr& entry, bool& stop) {
        if (!entry || !entry->domainIdentifier()) return;
        auto dependencies = entry->getDependencies();
        if (dependencies && !dependencies->isAllDependenciesCalculated()) {
            sized = false;
            stop = true;
        }
    });
    return sized;
}

// Every entry row of the outline shows a size.
bool everyRowSized(const QAbstractItemModel& model, const QModelIndex& parent, int& entries) {
    for (int row = 0; row < model.rowCount(parent); ++row) {
        const QModelIndex index = model.index(row, 0, parent);
        if (index.data(AppsListOutlineModel::NodeKindRole).toInt() == AppsListOutlineModel::EntryNode) {
            ++entries;
            if (index.data(AppsListOutlineModel::SizeTextRole).toString().isEmpty()) return false;
        }
        if (!everyRowSized(model, index, entries)) return false;
    }
    return true;
}

std::string figure(const std::optional<double>& seconds) {
    if (!seconds) return "null";
    char text[32];
    std::snprintf(text, sizeof text, "%.3f", *seconds);
    return text;
}

class Probe : public QObject {
public:
    Probe() : QObject(qApp) {
        auto& center = platform::NotificationCenter::defaultCenter();
        m_tokens.push_back(center.addObserver(std::string(kPrepareForRescanNotificationName),
                                              [this](const platform::Notification&) {
                                                  if (!m_scanStart) m_scanStart = sinceStart();
                                              }));
        m_tokens.push_back(center.addObserver(std::string(kScanFinishedNotificationName),
                                              [this](const platform::Notification&) {
                                                  if (!m_finished) m_finished = sinceStart();
                                              }));
        qApp->installEventFilter(this);
        QTimer::singleShot(60'000, this, [this] { report(); });
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Paint || m_reported) return false;
        auto* widget = qobject_cast<QWidget*>(watched);
        if (!widget) return false;
        if (!m_window && widget->isWindow() && widget->width() >= 900) {
            m_window = sinceStart();
        }
        if (!m_outline) {
            if (auto* outline = qobject_cast<AppsListOutlineView*>(widget->parentWidget())) {
                m_outline = outline;
                watchModel();
            }
        }
        if (m_outline && widget == m_outline->viewport()) {
            // Looked at once the painting returned.
            QTimer::singleShot(0, this, [this] { lookAtList(); });
        }
        return false;
    }

private:
    void watchModel() {
        QAbstractItemModel* model = m_outline->model();
        if (!model || model == m_model) return;
        m_model = model;
        connect(model, &QAbstractItemModel::modelReset, this, [this] {
            if (m_reported || !m_finished) return;
            auto& manager = AppsListManager::GetInstance();
            if (!m_sized && allSized(manager.getList()) && allSized(manager.getLeftovers())) m_sized = sinceStart();
            if (m_sized) m_resetAfterSized = true;
        });
    }

    void lookAtList() {
        if (m_reported || !m_outline) return;
        watchModel();
        auto& manager = AppsListManager::GetInstance();
        if (!m_finished) return;
        if (!m_sized && allSized(manager.getList()) && allSized(manager.getLeftovers())) m_sized = sinceStart();
        if (!m_sized || !m_resetAfterSized || !m_model) return;
        int entries = 0;
        if (!everyRowSized(*m_model, {}, entries) || entries == 0) return;
        m_filled = sinceStart();
        report();
    }

    void report() {
        if (m_reported) return;
        m_reported = true;
        std::optional<double> scanToFilled;
        if (m_filled && m_scanStart) scanToFilled = *m_filled - *m_scanStart;
        std::printf(
            "{\"window_s\":%s,\"scan_start_s\":%s,\"finished_s\":%s,\"sized_s\":%s,\"filled_s\":%s,"
            "\"scan_to_filled_s\":%s,\"rss_MiB\":%.1f,\"peak_MiB\":%.1f,\"web_processes\":%d}\n",
            figure(m_window).c_str(), figure(m_scanStart).c_str(), figure(m_finished).c_str(),
            figure(m_sized).c_str(), figure(m_filled).c_str(), figure(scanToFilled).c_str(),
            statusKiB("VmRSS") / 1024.0, statusKiB("VmHWM") / 1024.0, childProcesses());
        std::fflush(stdout);
        for (auto& token : m_tokens) platform::NotificationCenter::defaultCenter().removeObserver(token);
        m_tokens.clear();
        if (m_filled && g_showPage) return showPage();
        QCoreApplication::quit();
    }

    // The catalogue's page shown, then closed.
    void showPage() {
        m_beforePage = statusKiB("VmRSS") / 1024.0;
        QTimer::singleShot(60'000, this, [this] { reportPage(); });
        PellomarDialogWC::pleaseShowWindow();
        PromoWebView* view = PellomarDialogWC::shared().webView();
        if (!view) return reportPage();
        connect(view, &QWebEngineView::loadFinished, this, [this] {
            if (m_pageLoaded) return;
            m_pageLoaded = true;
            // Left to paint for a second.
            QTimer::singleShot(1000, this, [this] {
                m_shownRss = statusKiB("VmRSS") / 1024.0;
                m_shown = webProcesses();
                PellomarDialogWC::closePellomarWC();
                waitForPageEnd();
            });
        });
    }

    void waitForPageEnd() {
        if (webProcesses().pages > 0 && ++m_waits < 300) {
            QTimer::singleShot(100, this, [this] { waitForPageEnd(); });
            return;
        }
        // A second for what the engine frees after its page.
        QTimer::singleShot(1000, this, [this] { reportPage(); });
    }

    void reportPage() {
        if (m_pageReported) return;
        m_pageReported = true;
        const WebProcesses closed = webProcesses();
        std::printf(
            "{\"rss_before_page_MiB\":%.1f,\"rss_page_shown_MiB\":%.1f,\"web_rss_shown_MiB\":%.1f,"
            "\"web_pss_shown_MiB\":%.1f,\"web_processes_shown\":%d,\"rss_page_closed_MiB\":%.1f,"
            "\"web_rss_closed_MiB\":%.1f,\"web_pss_closed_MiB\":%.1f,\"web_processes_closed\":%d,"
            "\"page_processes_closed\":%d}\n",
            m_beforePage, m_shownRss, m_shown.rssMiB, m_shown.pssMiB, m_shown.count, statusKiB("VmRSS") / 1024.0,
            closed.rssMiB, closed.pssMiB, closed.count, closed.pages);
        std::fflush(stdout);
        QCoreApplication::quit();
    }

    std::vector<platform::ObserverToken> m_tokens;
    QPointer<AppsListOutlineView> m_outline;
    QPointer<QAbstractItemModel> m_model;
    std::optional<double> m_window, m_scanStart, m_finished, m_sized, m_filled;
    bool m_resetAfterSized = false;
    bool m_reported = false;
    double m_beforePage = 0, m_shownRss = 0;
    WebProcesses m_shown;
    bool m_pageLoaded = false, m_pageReported = false;
    int m_waits = 0;
};

void installProbe() { new Probe; }

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(installProbe)

int main(int argc, char** argv) {
    g_start = processStartSeconds();
    // As scripts/run does: Chromium refuses to run as root with its sandbox
    // on, and a page shown would end the probe.
    if (geteuid() == 0) qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    if (g_start <= 0) g_start = bootClockSeconds();
    // The probe's own option, not a file for the program to open.
    int kept = 1;
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--show-page") g_showPage = true;
        else argv[kept++] = argv[i];
    }
    argv[kept] = nullptr;
    return runBrisqoPro(kept, argv);
}
