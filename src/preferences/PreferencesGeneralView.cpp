/*
 * Builds and runs the General pane: three check boxes, each with a description, and two threshold
 * sliders, each writing its setting to UserDefaultsSettings as soon as the user changes it. The
 * constructor creates, lays out and connects the controls. loadDefaultInformation then subscribes
 * to settings changes and calls updateData, which reads every setting back into the controls and
 * fills in all texts and colours. LargeAndOldThresholds converts between slider positions and
 * stored values in both directions. Slider signals are blocked while values are loaded, so loading
 * never writes a setting back.
 */
#include "preferences/PreferencesGeneralView.h"

#include <QHBoxLayout>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include "foundation/AppNotification.h"
#include "foundation/PromoSettings.h"
#include "platform/UserDefaults.h"
#include "platform/Workspace.h"
#include "preferences/LargeAndOldThresholds.h"
#include "promotions/PromoManager.h"
#include "settings/UserDefaultsSettings.h"
#include "strings/PreferencesWCLocalizable.h"
#include "ui-kit/ApplicationAppearance.h"
#include "ui-kit/ColorExtra.h"
#include "ui-kit/FontsFactory.h"

namespace {

// Delimiters searched for in the localized usage-data description; they are copied through
// unchanged.
constexpr std::string_view kLinkOpen = "<link>";
constexpr std::string_view kLinkClose = "</link>";

// Adds a check box, then its description indented 24 points under it, then 8 points of space
// before the next group.
void addDescribedBox(QVBoxLayout* layout, QWidget* box, QWidget* description) {
    layout->addWidget(box);
    auto* indented = new QHBoxLayout;
    indented->setContentsMargins(24, 0, 0, 0);
    indented->addWidget(description);
    layout->addLayout(indented);
    layout->addSpacing(8);
}

}  // namespace

PreferencesGeneralView::PreferencesGeneralView(QWidget* parent) : PreferencesPane(parent) {
    setObjectName(QStringLiteral("m_pGeneralView"));
    m_pMonitorTrashFolder = makePreferencesCheckbox(this, "m_pMonitorTrashFolder");
    m_pMonitorTrashFolderDescriptionLabel = makePreferencesLabel(this, "m_pMonitorTrashFolderDescriptionLabel");
    m_pUnsafeUninstallMode = makePreferencesCheckbox(this, "m_pUnsafeUninstallMode");
    m_pUnsafeUninstallModeDescriptionLabel = makePreferencesLabel(this, "m_pUnsafeUninstallModeDescriptionLabel");
    m_pSendAnonymousData = makePreferencesCheckbox(this, "m_pSendAnonymousData");
    sendAnonymousDataTextView = new QVTextViewContainer(this);
    sendAnonymousDataTextView->setObjectName(QStringLiteral("sendAnonymousDataTextView"));
    // It wraps at the pane's width rather than widening the pane.
    QSizePolicy wrapping(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Height for width lets the layout give the view the height its wrapped text needs at the
    // width it gets.
    wrapping.setHeightForWidth(true);
    sendAnonymousDataTextView->setSizePolicy(wrapping);
    // No word wrap, so the section title stays on one line.
    m_pSliderSectionTitle = makePreferencesLabel(this, "m_pSliderSectionTitle", false);
    QFont titleFont = m_pSliderSectionTitle->font();
    titleFont.setBold(true);
    m_pSliderSectionTitle->setFont(titleFont);
    m_sliderWithSize = makeSlider("m_sliderWithSize");
    m_sliderWithDateInterval = makeSlider("m_sliderWithDateInterval");

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(30, 24, 30, 16);
    layout->setSpacing(4);
    addDescribedBox(layout, m_pMonitorTrashFolder, m_pMonitorTrashFolderDescriptionLabel);
    addDescribedBox(layout, m_pUnsafeUninstallMode, m_pUnsafeUninstallModeDescriptionLabel);
    addDescribedBox(layout, m_pSendAnonymousData, sendAnonymousDataTextView);
    layout->addSpacing(6);
    layout->addWidget(m_pSliderSectionTitle);
    layout->addWidget(m_sliderWithSize);
    // makeLabelRow fills allSizesTextField and sizesParentView through its reference parameters,
    // so both exist only from here on. updateData depends on them.
    layout->addWidget(makeLabelRow(allSizesTextField, sizesParentView, "allSizesTextField", "sizesParentView"));
    layout->addSpacing(6);
    layout->addWidget(m_sliderWithDateInterval);
    layout->addWidget(
        makeLabelRow(allAgeFilesTextField, timeIntervalsParentView, "allAgeFilesTextField", "timeIntervalsParentView"));
    layout->addStretch(1);

    // clicked fires only on user action and not on setChecked, so updateData setting the boxes
    // never writes the settings back.
    connect(m_pMonitorTrashFolder, &QAbstractButton::clicked, this, [this] { onMonitorTrashFolderButtonPressed(); });
    connect(m_pUnsafeUninstallMode, &QAbstractButton::clicked, this, [this] { onUnsafeUninstallModeButtonPressed(); });
    connect(m_pSendAnonymousData, &QAbstractButton::clicked, this, [this] { onSendAnonymousDataButtonPressed(); });
    // valueChanged also fires on setValue, which is why the two setDefault methods block these
    // signals while loading.
    connect(m_sliderWithSize, &QSlider::valueChanged, this, [this] { onSizeSliderValueChanged(); });
    connect(m_sliderWithDateInterval, &QSlider::valueChanged, this, [this] { onDateIntervalSliderValueChanged(); });
}

QSlider* PreferencesGeneralView::makeSlider(const char* objectName) {
    auto* slider = new QSlider(Qt::Horizontal, this);
    slider->setObjectName(QString::fromLatin1(objectName));
    // Positions run from 0 to kPositionCount - 1 with one tick each. With a page step of 1, a
    // click on the groove moves the slider by one position.
    slider->setRange(0, LargeAndOldThresholds::kPositionCount - 1);
    slider->setSingleStep(1);
    slider->setPageStep(1);
    slider->setTickPosition(QSlider::TicksBelow);
    slider->setTickInterval(1);
    return slider;
}

// One label under each slider position: position 0's own, then those of
// positions 1 to 8 inside the parent view, spread evenly.
QWidget* PreferencesGeneralView::makeLabelRow(QLabel*& allLabel, QWidget*& parentView, const char* allName,
                                              const char* parentName) {
    auto* row = new QWidget(this);
    auto* rowLayout = new QHBoxLayout(row);
    rowLayout->setContentsMargins(0, 0, 0, 0);
    rowLayout->setSpacing(0);
    // Position 0's label gets one share of the row's width and the parent view gets eight, so each
    // of the nine positions gets about the same width.
    allLabel = makePreferencesLabel(row, allName, false);
    parentView = new QWidget(row);
    parentView->setObjectName(QString::fromLatin1(parentName));
    auto* labels = new QHBoxLayout(parentView);
    labels->setContentsMargins(0, 0, 0, 0);
    labels->setSpacing(0);
    // Labels 101 to 108 belong to positions 1 to 8, and updateData finds them by these names.
    for (int tag = 101; tag <= 108; ++tag) {
        auto* label = makePreferencesLabel(parentView, ("tag" + std::to_string(tag)).c_str(), false);
        // Position 8's label sits against the right edge. The others are centred in their equal
        // shares.
        label->setAlignment(tag == 108 ? Qt::AlignRight : Qt::AlignHCenter);
        labels->addWidget(label, 1);
    }
    allLabel->setAlignment(Qt::AlignLeft);
    rowLayout->addWidget(allLabel, 1);
    rowLayout->addWidget(parentView, 8);
    QFont small = allLabel->font();
    small.setPointSizeF(small.pointSizeF() * 0.85);
    // findChildren also returns the labels inside the parent view, so every label of the row gets
    // 85% of the label font size. For example, 13 points becomes 11.05.
    for (auto* label : row->findChildren<QLabel*>()) label->setFont(small);
    return row;
}

void PreferencesGeneralView::loadDefaultInformation() {
    // The usage-data consent is also answered in its own window, which may
    // come while this pane is shown: its box follows the stored answer. The
    // token ends the observation when the pane goes.
    m_settingsObserver = platform::NotificationCenter::defaultCenter().addObserver(
        std::string(AppNotification::SettingsDidChangeNotificationName()), [this](const platform::Notification&) {
            m_pSendAnonymousData->setChecked(UserDefaultsSettings::GetInstance().sendAnonymousData());
        });
    // Runs after the observer is registered, so no stored change is missed between the first read
    // and the subscription.
    updateData();
    m_pUnsafeUninstallMode->setVisible(true);
    m_pUnsafeUninstallModeDescriptionLabel->setVisible(true);
}

// Runs again on each switch to this tab. The common text colour is looked up anew on each call, so
// a change of appearance shows on the next call.
void PreferencesGeneralView::updateData() {
    auto& settings = UserDefaultsSettings::GetInstance();
    m_pMonitorTrashFolder->setChecked(settings.monitorTrashFolder());
    m_pUnsafeUninstallMode->setChecked(settings.unsafeUninstallMode());
    m_pSendAnonymousData->setChecked(settings.sendAnonymousData());
    // Both calls block the slider signals, so loading neither stores a value nor posts a
    // filter-changed notification.
    setDefaultSizeSliderValue();
    setDefaultDateIntervalSliderValue();

    for (QLabel* label : {m_pMonitorTrashFolderDescriptionLabel, m_pUnsafeUninstallModeDescriptionLabel,
                          allSizesTextField, allAgeFilesTextField, m_pSliderSectionTitle})
        setCommonTextColor(label);
    for (int position = 1; position <= 8; ++position) {
        // For example, position 3 looks up "tag103", the name makeLabelRow gave its label.
        const QString name = QStringLiteral("tag%1").arg(100 + position);
        // findChild returns null when no label has that name, and that position is then skipped.
        if (auto* label = sizesParentView->findChild<QLabel*>(name)) {
            setCommonTextColor(label);
            setPlainText(label, LargeAndOldThresholds::sizeLabel(position));
        }
        if (auto* label = timeIntervalsParentView->findChild<QLabel*>(name)) {
            setCommonTextColor(label);
            const std::string text = LargeAndOldThresholds::ageLabel(position);
            // An empty age label leaves the position's previous text in place. Size labels are
            // always overwritten.
            if (!text.empty()) setPlainText(label, text);
        }
    }

    m_pMonitorTrashFolder->setTitle(PreferencesWCLocalizable::checkRemovedForCompleteCleanUpTitle());
    setPlainText(m_pMonitorTrashFolderDescriptionLabel,
                 PreferencesWCLocalizable::checkRemovedForCompleteCleanUpDescriptionWithAppName(PromoManager::getAppName()));
    m_pUnsafeUninstallMode->setTitle(PreferencesWCLocalizable::displaySystemApplicationsTitle());
    setPlainText(m_pUnsafeUninstallModeDescriptionLabel, PreferencesWCLocalizable::displaySystemApplicationsDescription());
    m_pSendAnonymousData->setTitle(PreferencesWCLocalizable::sendAnonymousUsageDataTitle());
    // Converts the description again on each call. The bridge and its styles are built only on the
    // first call.
    configureSendAnonymousDataDescriptionTextField();
    setPlainText(m_pSliderSectionTitle, PreferencesWCLocalizable::largeAndOldFilesTitle());
    setPlainText(allSizesTextField, PreferencesWCLocalizable::filterFilesOfAllSize());
    setPlainText(allAgeFilesTextField, PreferencesWCLocalizable::filterFilesOfAllAge());
}

// Finds the first <link> and the first </link> after it; if either is missing, the whole text goes
// through prepareString as one piece. Otherwise each of the three pieces is prepared separately
// and the literal tags are put back between them. For example, "See <link>terms</link>." becomes
// prepare("See ") + "<link>" + prepare("terms") + "</link>" + prepare(".").
std::string PreferencesGeneralView::taggedUsageDataDescription(std::string_view text) {
    const size_t open = text.find(kLinkOpen);
    // The close tag is searched for only after the end of the open tag. When the open tag is
    // absent, npos is carried through to close.
    const size_t close = open == std::string_view::npos ? open : text.find(kLinkClose, open + kLinkOpen.size());
    if (close == std::string_view::npos) return TagoraBridge::prepareString(text);
    const size_t innerStart = open + kLinkOpen.size();
    return TagoraBridge::prepareString(text.substr(0, open)) + std::string(kLinkOpen) +
           TagoraBridge::prepareString(text.substr(innerStart, close - innerStart)) + std::string(kLinkClose) +
           TagoraBridge::prepareString(text.substr(close + kLinkClose.size()));
}

// m_bridge is configured once and then kept. Later calls reuse the colours chosen at the first
// call.
void PreferencesGeneralView::configureSendAnonymousDataDescriptionTextField() {
    if (!m_bridge) {
        TagoraBridge bridge;
        const auto tag = TagoraBridge::DefaultTag();
        // Left aligned, with 4 points between the lines.
        ParagraphStyle paragraph = ParagraphStyle::defaultParagraphStyle();
        paragraph.alignment = TextAlignment::left;
        paragraph.lineSpacing = 4;
        bridge.setParagraphStyleForTag(paragraph, tag);
        bridge.setFontForTag(FontsFactory::fontWithNameSize(FontsFactory::FontName::helveticaNeue, 12), tag);
        bridge.setForegroundColorForTag(commonTextColor(), tag);
        // Dark appearance uses a lighter link colour and sets no background on the default tag.
        // Light appearance sets a white background and a darker link colour.
        if (isDarkAppearance()) {
            bridge.setForegroundColorForTag(Color::fromRgb255(0, 156, 255), "link");
        } else {
            bridge.setBackgroundColorForTag(Color::white(), tag);
            bridge.setForegroundColorForTag(Color::fromRgb255(46, 108, 182), "link");
        }
        // Only an https address becomes the link.
        const auto terms = PromoSettings::shared().getSendAnonymousDataTermsURL();
        if (terms && terms->rfind("https://", 0) == 0 && platform::Workspace::isOpenableURL(*terms))
            bridge.setLinkForTag(*terms, "link");
        m_bridge = std::move(bridge);
    }
    sendAnonymousDataTextView->setText(
        m_bridge->convertString(taggedUsageDataDescription(PreferencesWCLocalizable::sendAnonymousUsageDataDescription())));
}

void PreferencesGeneralView::setDefaultSizeSliderValue() {
    // The blocker lasts until the method returns, so this setValue emits no valueChanged.
    const QSignalBlocker blocker(m_sliderWithSize);
    m_sliderWithSize->setValue(
        LargeAndOldThresholds::sizePositionForValue(UserDefaultsSettings::GetInstance().largeAndOldMinSize()));
}

void PreferencesGeneralView::setDefaultDateIntervalSliderValue() {
    const QSignalBlocker blocker(m_sliderWithDateInterval);
    m_sliderWithDateInterval->setValue(
        LargeAndOldThresholds::agePositionForValue(UserDefaultsSettings::GetInstance().largeAndOldMinDateInterval()));
}

void PreferencesGeneralView::onMonitorTrashFolderButtonPressed() {
    auto& settings = UserDefaultsSettings::GetInstance();
    // Any click, whichever way the box ends up, also turns off the setting that shows the Trash
    // monitoring alert button.
    settings.setShowMonitorTrashFolderAlertButton(false);
    settings.setMonitorTrashFolder(isOn(m_pMonitorTrashFolder));
}

void PreferencesGeneralView::onUnsafeUninstallModeButtonPressed() {
    UserDefaultsSettings::GetInstance().setUnsafeUninstallMode(isOn(m_pUnsafeUninstallMode));
    // The defaults are synchronized before the rescan notification is posted.
    platform::UserDefaults::standard().synchronize();
    AppNotification::CreateStartRescanNotification();
}

void PreferencesGeneralView::onSendAnonymousDataButtonPressed() {
    UserDefaultsSettings::GetInstance().setSendAnonymousData(isOn(m_pSendAnonymousData));
}

void PreferencesGeneralView::onSizeSliderValueChanged() {
    // With tracking on, which is the default, this runs at each position passed while dragging.
    // Each time it stores that position's value and posts the filter-changed notification.
    UserDefaultsSettings::GetInstance().setLargeAndOldMinSize(
        LargeAndOldThresholds::sizeValueForSliderValue(m_sliderWithSize->value()));
    AppNotification::CreateLargeAndOldFilterChangedNotification();
}

void PreferencesGeneralView::onDateIntervalSliderValueChanged() {
    UserDefaultsSettings::GetInstance().setLargeAndOldMinDateInterval(
        LargeAndOldThresholds::ageValueForSliderValue(m_sliderWithDateInterval->value()));
    AppNotification::CreateLargeAndOldFilterChangedNotification();
}
