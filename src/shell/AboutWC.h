#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "shell/CategorySwitch.h"

class DarkBlueUnderlineTitleButton;
class QLabel;

// The About window: the program's name, version and copyright, and links to
// the maker's product tour, products and home pages.
class AboutWC : public QObject {
    Q_OBJECT
public:
    static constexpr int kWidth = 420;
    static constexpr int kHeight = 290;
    static constexpr int kCreditsBottomMargin = 18;

    AboutWC();
    ~AboutWC() override;

    // Loads the window on first use.
    QWidget* window();

    QLabel* m_logoLabel = nullptr;
    QLabel* m_versionLabel = nullptr;
    QLabel* m_copyrightLabel = nullptr;
    QLabel* m_captionLabel = nullptr;
    DarkBlueUnderlineTitleButton* m_linkButton = nullptr;
    DarkBlueUnderlineTitleButton* productTourButton = nullptr;
    DarkBlueUnderlineTitleButton* moreAppsButton = nullptr;
    LayoutConstraint copyrightBottomMargingConstraint;
    LayoutConstraint captionHeightConstraint;

    void close();
    void productTourButtonPressed();
    void moreAppsButtonPressed();
    void quorvelLinkButtonPressed();

    // The addresses the link buttons open (nothing when one cannot be built).
    static std::optional<std::string> productTourURL();
    static std::string moreAppsURL();
    static std::string homePageURL();

private:
    void awakeFromNib();

    QPointer<QWidget> m_window;
};
