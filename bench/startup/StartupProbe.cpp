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
#include <ctime>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>

#include "catalogue/AppsList.h"
#include "catalogue/AppsListManager.h"
#include "foundation/AppNotification.h"
#include "leftovers/AppDependenciesList.h"
#include "lists/AppsListOutlineModel.h"
#include "lists/AppsListOutlineView.h"
#include "platform/NotificationCenter.h"
#include "pro/ProProgram.h"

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
        QCoreApplication::quit();
    }

    std::vector<platform::ObserverToken> m_tokens;
    QPointer<AppsListOutlineView> m_outline;
    QPointer<QAbstractItemModel> m_model;
    std::optional<double> m_window, m_scanStart, m_finished, m_sized, m_filled;
    bool m_resetAfterSized = false;
    bool m_reported = false;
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
    return runBrisqoPro(argc, argv);
}
