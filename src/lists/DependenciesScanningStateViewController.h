#pragma once

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>
#include <string>

#include "lists/GIFAnimation.h"

#include <QLabel>
class QWidget;
#include "ui-kit/SpinningProgressIndicator.h"

// The right-hand panel while a scan runs: an animated picture, a spinning
// indicator and a line naming what the scan is doing. It hears the scan
// locations from the leftovers search's separator, which holds it weakly, so
// the newest scanning view is the one that hears and a released one is never
// called. Reports may come from any queue; the line changes on the main queue.
class DependenciesScanningStateViewController : public QObject {
    Q_OBJECT
public:
    static constexpr double kGifViewHeight = 300;
    static constexpr double kGifViewYPos = -30;
    static constexpr std::string_view kAnimationName = "uninstaller_AppStore_movie3_resized";

    DependenciesScanningStateViewController();
    ~DependenciesScanningStateViewController() override;

    // Built on first use; building registers the scanning listener.
    QWidget* view();

    // The separator's reports.
    void onScanningDirectoryChangedWithDirectoryName(const std::string& directoryName);
    void onStartSearchingForDependencies();
    // Any queue. The user's Trash folder reads as the applications being scanned.
    void setCurrentScanningDirectory(const std::string& text);

    // The screen's backing scale, which picks the picture's resolution: the
    // view's window's by default.
    void setBackingScaleFactorProvider(std::function<double()> provider) { m_backingScale = std::move(provider); }
    // The window moved to a screen of another scale.
    void backingPropertiesDidChange() { loadAnimation(); }

    AnimatedImageView* gifView() const { return m_gifView; }
    QLabel* textLabel() const { return m_textLabel; }
    QWidget* textView() const { return m_textView; }
    SpinningProgressIndicator* progressIndicator() const { return m_progressIndicator; }
    double gifViewHeight() const { return m_gifViewHeight; }
    double gifViewYPos() const { return m_gifViewYPos; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    class Listener;
    void awakeFromNib();
    void viewDidLoad();
    void loadAnimation();
    void layoutSubviews();

    QPointer<QWidget> m_view;
    QPointer<AnimatedImageView> m_gifView;
    QPointer<QWidget> m_textView;
    QPointer<QLabel> m_textLabel;
    QPointer<SpinningProgressIndicator> m_progressIndicator;
    QPointer<QWidget> m_observedWindow;
    double m_gifViewHeight = 0;
    double m_gifViewYPos = 0;
    std::function<double()> m_backingScale;
    std::shared_ptr<Listener> m_listener;
};
