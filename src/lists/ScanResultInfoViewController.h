#pragma once

#include <QLocale>
#include <QObject>
#include <QPointer>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "lists/SummaryScanInfoForGroupVC.h"
#include "platform/Clock.h"
#include "shell/AppsListVCInterface.h"
#include "shell/WeakDelegate.h"

#include "ui-kit/ColoredView.h"
class QWidget;

// The numbers of the scan summary, collected in one pass.
struct ScanResultInfoViewData {
    // Root entries of the applications list (a group counts once), those last
    // used longer ago than the large-and-old age limit, and their total size.
    int64_t countOfApps = 0;
    int64_t countOfUnusedApps = 0;
    uint64_t sizeOfApps = 0;
    // The extensions screen's items, the visible login items, and the size of
    // every extension group (hidden ones included).
    int64_t countOfExtensions = 0;
    int64_t countOfStartupItems = 0;
    uint64_t sizeOfExtensions = 0;
    // Remains entries, the files of their groups whose size is known, and
    // their total size.
    int64_t countOfRemainsGroups = 0;
    int64_t countOfTotalRemainsFiles = 0;
    uint64_t sizeOfRemains = 0;
    // No scan runs and every size of the group is known.
    bool appsSizeIsCalculated = false;
    bool extensionsSizeIsCalculated = false;
    bool remainsSizeIsCalculated = false;

    // Reads the lists, the extension groups and the age limit as they are now
    // (main thread). Only stored counts, sizes and dates are read.
    static ScanResultInfoViewData collect(platform::TimePoint now);
};

// The overall information of the right-hand panel: three blocks, for the
// applications, the extensions and the remains, each with its counts, its
// total size and an indicator while that size is being calculated. Clicking
// a block asks the delegate for that block's screen. The panel is 500 by 318
// points, the applications block on top. It changes only on updateContent.
// Main thread only.
class ScanResultInfoViewController : public QObject, public SummaryScanInfoForGroupVCDelegate {
    Q_OBJECT
public:
    static constexpr double paddingBetweenSums = 20.0;
    static constexpr double padding = 10.0;
    static constexpr int kWidth = 500;

    // A controller with its view built and its blocks laid out.
    static std::unique_ptr<ScanResultInfoViewController> create();
    ScanResultInfoViewController();
    ~ScanResultInfoViewController() override;

    // Built on first use. The controller owns it until a parent widget takes it.
    QWidget* view();
    // The backdrop of the panel: the area onboarding overlays highlight.
    ColoredView* background() const { return m_background; }

    // Held weakly; a block's click goes nowhere without one.
    ScanResultInfoViewDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(ScanResultInfoViewDelegate* delegate) { m_delegate.set(delegate); }

    // The pointing-hand cursor over the blocks (the applications block answers).
    bool pointingHandCursorEnabled();
    void setPointingHandCursorEnabled(bool enabled);

    // Each made on first use and kept.
    SummaryScanInfoForGroupVC* applicationsSummary();
    SummaryScanInfoForGroupVC* extensionsSummary();
    SummaryScanInfoForGroupVC* remainsSummary();
    // Applications, extensions, remains.
    const std::vector<SummaryScanInfoForGroupVC*>& allSummaries();

    // Collects fresh numbers and shows them.
    void updateContent();
    // The numbers shown last, none before the first update.
    const std::optional<ScanResultInfoViewData>& data() const { return m_data; }

    double summariesHeight();
    void updateApplicationsSummaryWithData(const ScanResultInfoViewData& data);
    void updateExtensionsSummaryWithData(const ScanResultInfoViewData& data);
    void updateRemainsSummaryWithData(const ScanResultInfoViewData& data);
    // A count with the grouping separators of the user's language.
    std::string stringFromCount(int64_t count);
    // A size in the interface's units; 0 reads as a minus sign.
    static std::string stringFromSize(uint64_t size);
    void alignSummaryValues();

    void summaryScanInfoForGroupVCDidLayout(SummaryScanInfoForGroupVC* block) override;
    void summaryScanInfoForGroupVCDidClick(SummaryScanInfoForGroupVC* block) override;

private:
    void layoutSummaries();
    SummaryScanInfoForGroupVC* makeSummary(std::unique_ptr<SummaryScanInfoForGroupVC>& slot);
    void forEachSummary(const std::function<void(SummaryScanInfoForGroupVC*)>& block);
    const QLocale& humanReadableNumberFormatter();
    const QImage& icon(const std::string& name);

    QPointer<QWidget> m_view;
    QPointer<ColoredView> m_background;
    std::unique_ptr<SummaryScanInfoForGroupVC> m_applicationsSummary;
    std::unique_ptr<SummaryScanInfoForGroupVC> m_extensionsSummary;
    std::unique_ptr<SummaryScanInfoForGroupVC> m_remainsSummary;
    std::vector<SummaryScanInfoForGroupVC*> m_allSummaries;
    WeakDelegate<ScanResultInfoViewDelegate> m_delegate;
    std::optional<QLocale> m_numberFormatter;
    std::map<std::string, QImage> m_icons;
    std::optional<ScanResultInfoViewData> m_data;
};
