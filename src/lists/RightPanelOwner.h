#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "shell/WeakDelegate.h"

class AppsListVC;
class ApplicationsVCInterface;
class ScanResultInfoViewDelegate;

// What the right-hand panel reads of the applications list.
class RightPanelListState {
public:
    virtual ~RightPanelListState() = default;
    virtual bool isLeftoversOnScreen() const = 0;
    virtual std::string searchQuery() const = 0;
    // The list shows nothing because a non-empty search matched nothing.
    virtual bool hasntResultsForNonEmptySearchQuery() const = 0;
    // The list shows nothing only because its filter (large and old,
    // selected) lets nothing through; the empty-selection view says so.
    virtual bool isEmptyOnlyBecauseOfFilter() const { return false; }
    // The text of the empty-selection view.
    virtual std::string buildRightPanelDescriptionLabel() const = 0;
    // Told when a block of the scan summary is clicked.
    virtual ScanResultInfoViewDelegate* scanResultInfoViewDelegate() = 0;
};

// What the right-hand panel and its state views ask of the main content
// controller that owns them. Tests replace it with a fake.
class RightPanelOwner {
public:
    virtual ~RightPanelOwner() = default;
    // 0 applications, 1 remains, 2 extensions.
    virtual int64_t screenState() const = 0;
    // The applications list, null while there is none.
    virtual RightPanelListState* appsListVC() = 0;
};

// The main content controller as the right-hand panel's owner. The
// controller is held weakly: once it is gone, isAlive() answers false.
class ApplicationsVCRightPanelOwner final : public RightPanelOwner, public RightPanelListState {
public:
    explicit ApplicationsVCRightPanelOwner(ApplicationsVCInterface* controller);

    bool isAlive() const { return m_controller.get() != nullptr; }

    int64_t screenState() const override;
    RightPanelListState* appsListVC() override;

    bool isLeftoversOnScreen() const override;
    std::string searchQuery() const override;
    bool hasntResultsForNonEmptySearchQuery() const override;
    bool isEmptyOnlyBecauseOfFilter() const override;
    std::string buildRightPanelDescriptionLabel() const override;
    ScanResultInfoViewDelegate* scanResultInfoViewDelegate() override;

private:
    AppsListVC* list() const;

    WeakDelegate<ApplicationsVCInterface> m_controller;
};
