/*
 * Gathers the scan totals and shows them in three summary blocks. collect walks the applications
 * list, the extension groups and the remains list once, summing counts and sizes. It clears a
 * group's calculated flag while a scan runs or as soon as one size there is unknown. The
 * controller makes the blocks lazily, makes itself their delegate and stacks them in its view.
 * updateContent turns a fresh collection into each block's display data, using cached icons and a
 * locale-aware number format. Block callbacks realign the value columns after a layout and turn a
 * click into a screen state for the weakly held delegate.
 */
#include "lists/ScanResultInfoViewController.h"

#include <QWidget>
#include <algorithm>
#include <chrono>

#include "catalogue/AppsList.h"
#include "catalogue/AppsListManager.h"
#include "extensions/ExtensionsSummarySource.h"
#include "foundation/StringUtils.h"
#include "knowledge/ExtGroupType.h"
#include "leftovers/AppDependenciesList.h"
#include "leftovers/AppDependencyGroup.h"
#include "leftovers/DependenciesContainerProtocol.h"
#include "platform/Bundle.h"
#include "settings/UserDefaultsSettings.h"
#include "strings/AppModelLocalizable.h"
#include "strings/ScanResultsLocalizable.h"
#include "ui-kit/ColoredView.h"
#include "ui-kit/ImageLibrary.h"
#include "ui-kit/MacGeometry.h"

namespace {

uint64_t totalSizeOf(const std::shared_ptr<DependenciesContainerProtocol>& container) {
    // Missing or negative sizes count as 0, so the unsigned sums never take a wrapped value.
    const int64_t size = container ? container->getTotalSize() : 0;
    return size > 0 ? uint64_t(size) : 0;
}

bool isSizeCalculated(const std::shared_ptr<DependenciesContainerProtocol>& container) {
    // A missing container counts as not calculated, which keeps that block's progress indicator
    // showing.
    return container && container->isSizeCalculated();
}

}  // namespace

// --- Data

ScanResultInfoViewData ScanResultInfoViewData::collect(platform::TimePoint now) {
    ScanResultInfoViewData data;
    auto& manager = AppsListManager::GetInstance();
    const bool scanning = manager.isScanning();
    // While scanning all three flags start false and stay so; otherwise they start true and the
    // loops clear them at the first unknown size.
    data.appsSizeIsCalculated = data.extensionsSizeIsCalculated = data.remainsSizeIsCalculated = !scanning;
    // The min keeps a huge unsigned setting from turning negative in the int64_t cast, and caps it
    // at INT64_MAX / 1,000,000,000 seconds so the limit still fits in a signed 64-bit nanosecond
    // count.
    const auto ageLimit = std::chrono::seconds(int64_t(std::min<uint64_t>(
        UserDefaultsSettings::GetInstance().largeAndOldMinDateInterval(), uint64_t(INT64_MAX / 1'000'000'000))));

    if (const auto& apps = manager.getList()) {
        const auto entries = apps->getAppsWithSort(-1);
        for (const auto& entry : entries) {
            const auto container = entry->dependenciesContainer();
            // Latching: once false it is never read again. For example, sizes known for A and B
            // but not C leave the flag false even if a later entry is known.
            if (data.appsSizeIsCalculated) data.appsSizeIsCalculated = isSizeCalculated(container);
            // Unused: the last use lies more than the age limit in the past
            // (a group answers its latest member's date).
            if (const auto lastUse = entry->getLastAccessDate(); lastUse && now - *lastUse > ageLimit)
                ++data.countOfUnusedApps;
            // An entry without a last-use date is never counted as unused. Its size is added even
            // before it is fully calculated, so the total can grow between updates.
            data.sizeOfApps += totalSizeOf(container);
        }
        // Counts the returned entries, so a group counts once however many members it has.
        data.countOfApps = int64_t(entries.size());
    }

    if (const auto extensions = ExtensionsSummarySource::shared()) {
        data.countOfExtensions = extensions->countOfExtensions();
        if (const auto loginItems = extensions->findGroupWithTypeIncludeHidden(ExtGroupTypeLoginItems, true))
            data.countOfStartupItems = loginItems->countOfItems();
        for (const auto& group : extensions->allGroupsIncludeHidden()) {
            // Null groups add nothing and do not clear the flag.
            if (!group) continue;
            if (data.extensionsSizeIsCalculated) data.extensionsSizeIsCalculated = group->totalSizeCalculated();
            data.sizeOfExtensions += group->totalSize();
        }
    }

    if (const auto& remains = manager.getLeftovers()) {
        // Taken from the list's own count, not from the entries the loop below visits.
        data.countOfRemainsGroups = remains->countOfApps();
        for (const auto& entry : remains->getAppsWithSort(-1)) {
            // A group counts only the files whose size is already known.
            if (const auto dependencies = entry->getDependencies())
                for (const auto& name : dependencies->getFastNamesOfGroups())
                    if (const auto group = dependencies->getGroupWithName(name))
                        data.countOfTotalRemainsFiles += group->getCountOfFiles();
            const auto container = entry->dependenciesContainer();
            if (data.remainsSizeIsCalculated) data.remainsSizeIsCalculated = isSizeCalculated(container);
            data.sizeOfRemains += totalSizeOf(container);
        }
    }
    return data;
}

// --- Controller

std::unique_ptr<ScanResultInfoViewController> ScanResultInfoViewController::create() {
    auto controller = std::make_unique<ScanResultInfoViewController>();
    // Built at once, so the blocks exist and are laid out before anyone uses the controller.
    controller->view();
    return controller;
}

ScanResultInfoViewController::ScanResultInfoViewController() = default;

ScanResultInfoViewController::~ScanResultInfoViewController() {
    // The blocks go first, so none reports to a half-destroyed owner.
    m_allSummaries.clear();
    m_applicationsSummary.reset();
    m_extensionsSummary.reset();
    m_remainsSummary.reset();
    // Null if a parent widget has already destroyed the view; otherwise the controller still owns
    // it.
    delete m_view.data();
}

QWidget* ScanResultInfoViewController::view() {
    if (m_view) return m_view;
    m_view = new QWidget;
    m_view->setObjectName(QStringLiteral("ScanResultInfoViewController"));
    // The blocks must exist first, because summariesHeight sums only blocks already made; without
    // them the height would be the bare 60 points of padding.
    allSummaries();
    // For example, three blocks 86 points high give 60 + 258 = 318.
    m_view->resize(kWidth, int(summariesHeight()));
    m_background = new ColoredView(m_view);
    m_background->setObjectName(QStringLiteral("background"));
    m_background->setGeometry(0, 0, m_view->width(), m_view->height());
    m_background->setAttribute(Qt::WA_TransparentForMouseEvents);
    // The blocks are parented after the background was created, so they stack above it.
    layoutSummaries();
    return m_view;
}

SummaryScanInfoForGroupVC* ScanResultInfoViewController::makeSummary(std::unique_ptr<SummaryScanInfoForGroupVC>& slot) {
    // Each slot is filled once, and its block reports to this controller from the start.
    if (!slot) {
        slot = std::make_unique<SummaryScanInfoForGroupVC>();
        slot->setDelegate(this);
    }
    return slot.get();
}

SummaryScanInfoForGroupVC* ScanResultInfoViewController::applicationsSummary() { return makeSummary(m_applicationsSummary); }
SummaryScanInfoForGroupVC* ScanResultInfoViewController::extensionsSummary() { return makeSummary(m_extensionsSummary); }
SummaryScanInfoForGroupVC* ScanResultInfoViewController::remainsSummary() { return makeSummary(m_remainsSummary); }

const std::vector<SummaryScanInfoForGroupVC*>& ScanResultInfoViewController::allSummaries() {
    // Filled only while empty, so the order applications, extensions, remains is fixed after the
    // first call.
    if (m_allSummaries.empty()) m_allSummaries = {applicationsSummary(), extensionsSummary(), remainsSummary()};
    return m_allSummaries;
}

void ScanResultInfoViewController::forEachSummary(const std::function<void(SummaryScanInfoForGroupVC*)>& block) {
    // Visits only blocks already made, in an order that differs from allSummaries; callers only
    // sum or take a maximum, so the order does not matter.
    for (auto* summary : {m_applicationsSummary.get(), m_remainsSummary.get(), m_extensionsSummary.get()})
        if (summary) block(summary);
}

bool ScanResultInfoViewController::pointingHandCursorEnabled() {
    // Only the applications block is read, which holds while the setter below keeps all three the
    // same.
    return applicationsSummary()->pointingHandCursorEnabled();
}

void ScanResultInfoViewController::setPointingHandCursorEnabled(bool enabled) {
    applicationsSummary()->setPointingHandCursorEnabled(enabled);
    extensionsSummary()->setPointingHandCursorEnabled(enabled);
    remainsSummary()->setPointingHandCursorEnabled(enabled);
}

double ScanResultInfoViewController::summariesHeight() {
    // Padding above and below plus two gaps between three blocks: 2 × 10 + 2 × 20 = 60 points.
    double height = 2 * padding + 2 * paddingBetweenSums;
    forEachSummary([&](SummaryScanInfoForGroupVC* summary) { height += summary->viewHeight(); });
    return height;
}

void ScanResultInfoViewController::layoutSummaries() {
    const auto& summaries = allSummaries();
    const double height = summariesHeight();
    // From the top down in macOS coordinates: the applications block on top.
    double y = height - padding;
    for (auto* summary : summaries) {
        QWidget* block = summary->view();
        block->setParent(nullptr);
        y -= summary->viewHeight();
        // x 10 and width 480 leave 10 points on each side of the 500-point panel.
        const QRectF frame(10, y, 480, summary->viewHeight());
        block->setParent(m_view);
        block->setGeometry(qtRectFromMac(frame, height).toRect());
        // Qt hides a widget when its parent is set, so it has to be shown again.
        block->show();
        y -= paddingBetweenSums;
    }
}

void ScanResultInfoViewController::updateContent() {
    // Stored before the blocks are filled, so data() matches what they show.
    m_data = ScanResultInfoViewData::collect(platform::now());
    updateApplicationsSummaryWithData(*m_data);
    updateExtensionsSummaryWithData(*m_data);
    updateRemainsSummaryWithData(*m_data);
}

std::string ScanResultInfoViewController::stringFromSize(uint64_t size) {
    // A size of 0 shows a minus sign, U+2212, instead of a zero size.
    return size != 0 ? convertToStringFromFileSize(size) : std::string("\u2212");
}

const QImage& ScanResultInfoViewController::icon(const std::string& name) {
    // Read once: an update reads nothing from the disk.
    auto found = m_icons.find(name);
    // Whatever imageNamed returns is kept, even an empty image, so each name is loaded at most
    // once.
    if (found == m_icons.end()) found = m_icons.emplace(name, imageNamed(name)).first;
    return found->second;
}

const QLocale& ScanResultInfoViewController::humanReadableNumberFormatter() {
    if (!m_numberFormatter) {
        // The language the program speaks; plain English without one.
        QLocale locale(QLocale::English, QLocale::UnitedStates);
        if (const auto bundle = platform::Bundle::mainBundle()) {
            const auto languages = bundle->preferredLocalizations();
            // "Base" is not a language and leaves the English default in place.
            if (!languages.empty() && languages.front() != "Base") {
                const QLocale chosen(QString::fromStdString(languages.front()));
                // An unknown name gives the C locale, which is rejected in favour of English.
                if (chosen.language() != QLocale::C) locale = chosen;
            }
        }
        // The default options keep group separators, so 12345 reads "12,345" in English.
        locale.setNumberOptions(QLocale::DefaultNumberOptions);
        m_numberFormatter = locale;
    }
    return *m_numberFormatter;
}

std::string ScanResultInfoViewController::stringFromCount(int64_t count) {
    const std::string text = humanReadableNumberFormatter().toString(qlonglong(count)).toStdString();
    // Falls back to plain digits should the locale return nothing.
    return text.empty() ? std::to_string(count) : text;
}

void ScanResultInfoViewController::updateApplicationsSummaryWithData(const ScanResultInfoViewData& data) {
    auto* summary = applicationsSummary();
    auto& display = summary->displayData();
    display.size = stringFromSize(data.sizeOfApps);
    display.firstKeyValuePair = {{AppModelLocalizable::applicationsTabName(), stringFromCount(data.countOfApps)}};
    display.secondKeyValuePair = {{ScanResultsLocalizable::applicationsUnused(), stringFromCount(data.countOfUnusedApps)}};
    display.image = icon("scanresults_icon_applications60");
    // The indicator is hidden once every size in the group is known and no scan runs.
    display.progressIndicatorHidden = data.appsSizeIsCalculated;
    summary->updateView();
}

void ScanResultInfoViewController::updateExtensionsSummaryWithData(const ScanResultInfoViewData& data) {
    auto* summary = extensionsSummary();
    auto& display = summary->displayData();
    display.size = stringFromSize(data.sizeOfExtensions);
    display.firstKeyValuePair = {{AppModelLocalizable::extensionsTabName(), stringFromCount(data.countOfExtensions)}};
    display.secondKeyValuePair = {
        {ScanResultsLocalizable::extensionsStartupItems(), stringFromCount(data.countOfStartupItems)}};
    display.image = icon("scanresults_icon_extensions60");
    display.progressIndicatorHidden = data.extensionsSizeIsCalculated;
    summary->updateView();
}

void ScanResultInfoViewController::updateRemainsSummaryWithData(const ScanResultInfoViewData& data) {
    auto* summary = remainsSummary();
    auto& display = summary->displayData();
    display.size = stringFromSize(data.sizeOfRemains);
    display.firstKeyValuePair = {{AppModelLocalizable::remainsTabName(), stringFromCount(data.countOfRemainsGroups)}};
    display.secondKeyValuePair = {
        {ScanResultsLocalizable::remainsTotalFiles(), stringFromCount(data.countOfTotalRemainsFiles)}};
    display.image = icon("scanresults_icon_remains60");
    display.progressIndicatorHidden = data.remainsSizeIsCalculated;
    summary->updateView();
}

void ScanResultInfoViewController::alignSummaryValues() {
    double maxX = 0;
    // Takes the largest left edge and gives it to every block, so the values line up; for example,
    // 120, 135 and 128 all become 135.
    forEachSummary([&](SummaryScanInfoForGroupVC* summary) { maxX = std::max(maxX, summary->valuesMinX()); });
    forEachSummary([&](SummaryScanInfoForGroupVC* summary) { summary->setValuesMinX(maxX); });
}

void ScanResultInfoViewController::summaryScanInfoForGroupVCDidLayout(SummaryScanInfoForGroupVC* block) {
    // Layout reports from blocks this controller does not own are ignored.
    if (block && (block == m_applicationsSummary.get() || block == m_extensionsSummary.get() ||
                  block == m_remainsSummary.get()))
        alignSummaryValues();
}

void ScanResultInfoViewController::summaryScanInfoForGroupVCDidClick(SummaryScanInfoForGroupVC* block) {
    auto* delegate = m_delegate.get();
    if (!delegate || !block) return;
    // Screen states follow the owner's numbering: 0 applications, 2 extensions, 1 remains.
    if (block == m_applicationsSummary.get())
        delegate->onScanResultInfoViewSelectedForShowScreenState(0);
    else if (block == m_extensionsSummary.get())
        delegate->onScanResultInfoViewSelectedForShowScreenState(2);
    else if (block == m_remainsSummary.get())
        delegate->onScanResultInfoViewSelectedForShowScreenState(1);
}
