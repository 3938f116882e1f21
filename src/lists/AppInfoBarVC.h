#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

class AppsContainer;
#include "ui-kit/ColoredView.h"
#include <QLabel>
class QWidget;

// The information bar under an entry's files: one line with the entry's
// installation date, its last-use date and its size. The files panel owns it,
// places its view and calls showAppItem whenever its entry or the entry's
// files change. It reads only what the entry already stores.
class AppInfoBarVC : public QObject {
    Q_OBJECT
public:
    // The height the files panel gives the bar while it shows an entry.
    static constexpr int kBarHeight = 30;

    // A bar with its view built.
    static std::unique_ptr<AppInfoBarVC> create();
    AppInfoBarVC();
    ~AppInfoBarVC() override;

    // Built on first use. The bar owns it until a parent widget takes it.
    QWidget* view();

    // Fills the three labels from the entry; no entry leaves them as they are.
    // A date the entry lacks gives an empty label, and the size shows only
    // once the entry's file model reports its sizes as calculated.
    void showAppItem(const std::shared_ptr<AppsContainer>& item);

    QLabel* installedLabel() const { return m_installedLabel; }
    QLabel* lastOpenedLabel() const { return m_lastOpenedLabel; }
    QLabel* sizeLabel() const { return m_sizeLabel; }
    ColoredView* topSeparatorView() const { return m_topSeparatorView; }
    ColoredView* bottomSeparatorView() const { return m_bottomSeparatorView; }
    ColoredView* backgroundView() const { return m_backgroundView; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void awakeFromNib();
    void layoutSubviews();

    QPointer<QWidget> m_view;
    QPointer<ColoredView> m_backgroundView;
    QPointer<ColoredView> m_topSeparatorView;
    QPointer<ColoredView> m_bottomSeparatorView;
    QPointer<QLabel> m_installedLabel;
    QPointer<QLabel> m_lastOpenedLabel;
    QPointer<QLabel> m_sizeLabel;
};
