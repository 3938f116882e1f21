/*
 * Pairs one top-level list entry with the dependency items chosen for it. Both parts are held by
 * shared pointer and are replaced whole through the setters. The static factory moves both
 * arguments into the public constructor and returns the new object as a shared pointer.
 */
#pragma once

#include <memory>
#include <vector>

class AppDependencyItem;
class AppsContainer;

// A top-level entry of an application list with the items chosen for it.
class SpecificRemoveInfoCustomSelection {
public:
    static std::shared_ptr<SpecificRemoveInfoCustomSelection> initWithItemAndDependencies(
        std::shared_ptr<AppsContainer> item, std::vector<std::shared_ptr<AppDependencyItem>> dependencies) {
        // make_shared reaches the public constructor below, and both arguments are moved along
        // rather than copied again.
        return std::make_shared<SpecificRemoveInfoCustomSelection>(std::move(item), std::move(dependencies));
    }
    SpecificRemoveInfoCustomSelection(std::shared_ptr<AppsContainer> item,
                                      std::vector<std::shared_ptr<AppDependencyItem>> dependencies)
        : m_item(std::move(item)), m_dependencies(std::move(dependencies)) {}

    const std::shared_ptr<AppsContainer>& item() const { return m_item; }
    void setItem(std::shared_ptr<AppsContainer> item) { m_item = std::move(item); }
    const std::vector<std::shared_ptr<AppDependencyItem>>& dependencies() const { return m_dependencies; }
    void setDependencies(std::vector<std::shared_ptr<AppDependencyItem>> dependencies) {
        m_dependencies = std::move(dependencies);
    }

private:
    std::shared_ptr<AppsContainer> m_item;
    // The chosen items, in the order the caller gave them.
    std::vector<std::shared_ptr<AppDependencyItem>> m_dependencies;
};
