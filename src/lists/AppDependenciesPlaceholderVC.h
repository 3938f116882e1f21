#pragma once

#include <QObject>
#include <QPointer>
#include <memory>

#include "shell/ApplicationsVCInterface.h"
#include "shell/RightPanelInterfaces.h"
#include "shell/WeakDelegate.h"

class AppInfoBarVC;

// A stand-in for the files panel while the program has none: it remembers
// the selected entry and shows its information bar along the bottom of an
// otherwise empty panel.
class AppDependenciesPlaceholderVC : public QObject, public AppDependenciesVCInterface {
    Q_OBJECT
public:
    AppDependenciesPlaceholderVC();
    ~AppDependenciesPlaceholderVC() override;

    QWidget* view() override;
    void setController(ApplicationsVCInterface* controller) override { m_controller.set(controller); }
    void setSelectedAppItemWithFilterStateIsLeftover(const std::shared_ptr<AppsContainer>& item, int64_t filterState,
                                                     bool isLeftover) override;
    std::shared_ptr<AppsContainer> selectedAppItem() const override { return m_selectedAppItem; }
    bool hasSelectedDependency() const override { return false; }

    AppInfoBarVC* appInfoBarVC() const { return m_appInfoBarVC.get(); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layoutSubviews();

    QPointer<QWidget> m_view;
    std::unique_ptr<AppInfoBarVC> m_appInfoBarVC;
    std::shared_ptr<AppsContainer> m_selectedAppItem;
    WeakDelegate<ApplicationsVCInterface> m_controller;
};
