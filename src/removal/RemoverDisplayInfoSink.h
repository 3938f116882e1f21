#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

class AppDependencyItem;
class AppsContainer;

// What the removal engine sees of the model of one removal run while it fills
// it. The model and its display items belong to the review; the engine only
// hands items on and never looks inside them.

// Kind of an application display item: a clean-up (some of an application's
// files, or a remains entry) or an uninstall (the whole application).
enum class RemoveDisplayAppItemRemoveType : int32_t { CleanUp = 0, Uninstall = 1 };

// A display item of the run model, opaque to the engine.
class RemoveDisplayItemRole {
public:
    virtual ~RemoveDisplayItemRole() = default;
};

// Carries what one application display item is made of, then builds it. A
// fresh factory per item; the factory is not changed by building.
class RemoveDisplayAppItemFactoryRole {
public:
    using Dependencies = std::vector<std::shared_ptr<AppDependencyItem>>;

    virtual ~RemoveDisplayAppItemFactoryRole() = default;

    // The application or remains entry.
    const std::shared_ptr<AppsContainer>& item() const { return m_item; }
    void setItem(std::shared_ptr<AppsContainer> item) { m_item = std::move(item); }
    // The items to show and remove; unset means every item of the entry.
    const std::optional<Dependencies>& dependencies() const { return m_dependencies; }
    void setDependencies(std::optional<Dependencies> dependencies) { m_dependencies = std::move(dependencies); }
    RemoveDisplayAppItemRemoveType type() const { return m_type; }
    void setType(RemoveDisplayAppItemRemoveType type) { m_type = type; }

    virtual std::shared_ptr<RemoveDisplayItemRole> buildRemoveDisplayAppItem() const = 0;

private:
    std::shared_ptr<AppsContainer> m_item;
    std::optional<Dependencies> m_dependencies;
    RemoveDisplayAppItemRemoveType m_type = RemoveDisplayAppItemRemoveType::CleanUp;
};

// The run model as its fillers see it. Main thread only.
class RemoverDisplayInfoSink {
public:
    virtual ~RemoverDisplayInfoSink() = default;
    // Adds a display item once; an empty or repeated one (or none) is ignored.
    virtual void addRemoveDisplayItem(const std::shared_ptr<RemoveDisplayItemRole>& item) = 0;
    // A folder to remove after the items when it is empty by then.
    virtual void addEmptyFolderPathForRemove(const std::string& path) = 0;
    // A new, empty factory of the model's application display items.
    virtual std::shared_ptr<RemoveDisplayAppItemFactoryRole> newRemoveDisplayAppItemFactory() const = 0;
};

// Something selected for removal that adds its own display item (or several,
// grouped) to a run model: an extension.
class RemoveDisplayInfoRepresentable {
public:
    virtual ~RemoveDisplayInfoRepresentable() = default;
    virtual void addRepresentationToRemoveDisplayInfo(RemoverDisplayInfoSink& info) = 0;
};
