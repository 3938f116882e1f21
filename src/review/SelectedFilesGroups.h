#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "review/RemoveDisplayItem.h"

class RemoverDisplayInfo;

// Receives the named groups of one presentation of a run's display items.
class RemoveDisplayItemsContainer {
public:
    virtual ~RemoveDisplayItemsContainer() = default;
    // A header with the name followed by the items; nothing at all when the
    // name is missing or there are no items.
    virtual void addFileGroupWithNameItems(const std::optional<std::string>& name,
                                           const std::vector<RemoveDisplayItemPtr>& items) = 0;
    // The items without a header.
    virtual void addFileGroupItems(const std::vector<RemoveDisplayItemPtr>& items) = 0;
};

// One way of grouping a run's display items: it takes the items afresh from
// the run model, then hands its groups to a container as often as asked.
class SelectedFilesGroups {
public:
    virtual ~SelectedFilesGroups() = default;
    virtual void addItemsFrom(const RemoverDisplayInfo& info) = 0;
    virtual void addTo(RemoveDisplayItemsContainer& container) const = 0;
};

// What the review's purpose line shows.
class PurposeViewData {
public:
    virtual ~PurposeViewData() = default;
    // Tagged text ("<b>" runs); names in it are already escaped.
    virtual std::string purposeText() const = 0;
    // None shows no size.
    virtual std::optional<uint64_t> selectedSize() const = 0;
    // False while sizes are still being found.
    virtual bool isSizeCalculated() const = 0;
};

class CustomPurposeViewData : public PurposeViewData {
public:
    std::string purposeText() const override { return m_purposeText; }
    void setPurposeText(std::string text) { m_purposeText = std::move(text); }
    std::optional<uint64_t> selectedSize() const override { return m_selectedSize; }
    void setSelectedSize(std::optional<uint64_t> size) { m_selectedSize = size; }
    bool isSizeCalculated() const override { return m_isSizeCalculated; }
    void setIsSizeCalculated(bool calculated) { m_isSizeCalculated = calculated; }

private:
    std::string m_purposeText;
    std::optional<uint64_t> m_selectedSize;
    bool m_isSizeCalculated = false;
};

class PurposeViewDataBuilder {
public:
    virtual ~PurposeViewDataBuilder() = default;
    // A new data object each call.
    virtual std::shared_ptr<PurposeViewData> buildPurposeViewData() const = 0;
};

// By kind: applications to uninstall, applications to clean up, extensions
// and remains. A run of only one kind is shown without any header.
class SelectedFilesGroupsByType : public SelectedFilesGroups, public PurposeViewDataBuilder {
public:
    void addItemsFrom(const RemoverDisplayInfo& info) override;
    void addTo(RemoveDisplayItemsContainer& container) const override;
    std::shared_ptr<PurposeViewData> buildPurposeViewData() const override;

    const std::vector<RemoveDisplayItemPtr>& applicationsForUninstall() const { return m_applicationsForUninstall; }
    const std::vector<RemoveDisplayItemPtr>& applicationsForCleanUp() const { return m_applicationsForCleanUp; }
    const std::vector<RemoveDisplayItemPtr>& remains() const { return m_remains; }
    const std::vector<RemoveDisplayItemPtr>& extensions() const { return m_extensions; }
    bool onlyOneGroup() const { return m_onlyOneGroup; }
    const std::vector<RemoveDisplayItemPtr>& oneGroupItems() const { return m_oneGroupItems; }
    std::optional<uint64_t> selectedSize() const { return m_selectedSize; }
    bool isSizeCalculated() const { return m_isSizeCalculated; }

private:
    std::vector<RemoveDisplayItemPtr> m_applicationsForUninstall;
    std::vector<RemoveDisplayItemPtr> m_applicationsForCleanUp;
    std::vector<RemoveDisplayItemPtr> m_remains;
    std::vector<RemoveDisplayItemPtr> m_extensions;
    bool m_onlyOneGroup = false;
    std::vector<RemoveDisplayItemPtr> m_oneGroupItems;
    std::optional<uint64_t> m_selectedSize;
    bool m_isSizeCalculated = false;
};

// By result: the items not (yet) removed above the removed ones. The owner
// names the two groups.
class SelectedFilesGroupsByRemoveStatus : public SelectedFilesGroups {
public:
    void addItemsFrom(const RemoverDisplayInfo& info) override;
    void addTo(RemoveDisplayItemsContainer& container) const override;

    const std::string& notRemovedItemsGroupName() const { return m_notRemovedItemsGroupName; }
    void setNotRemovedItemsGroupName(std::string name) { m_notRemovedItemsGroupName = std::move(name); }
    const std::string& removedItemsGroupName() const { return m_removedItemsGroupName; }
    void setRemovedItemsGroupName(std::string name) { m_removedItemsGroupName = std::move(name); }
    const std::vector<RemoveDisplayItemPtr>& removedItems() const { return m_removedItems; }
    const std::vector<RemoveDisplayItemPtr>& notRemovedItems() const { return m_notRemovedItems; }

private:
    std::string m_notRemovedItemsGroupName;
    std::string m_removedItemsGroupName;
    std::vector<RemoveDisplayItemPtr> m_removedItems;
    std::vector<RemoveDisplayItemPtr> m_notRemovedItems;
};
