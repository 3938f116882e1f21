/*
 * Sorts a run model's top-level display items into named groups and hands them to a container. The
 * by-type grouping copies the run's total size and whether removal is possible. It puts each item
 * in a bucket by display type, and applications also by remove type and leftover flag. It then
 * notes whether exactly one bucket is filled, so addTo can show that one without a header, and
 * buildPurposeViewData turns the bucket counts and first names into the purpose line. The
 * by-status grouping splits items by whether they are marked removed; addItemsFrom must run before
 * addTo, which only reads the stored buckets.
 */
#include "review/SelectedFilesGroups.h"

#include "review/RemoveDisplayAppItem.h"
#include "review/RemoverDisplayInfo.h"
#include "strings/SelectedFilesLocalizable.h"

namespace {

// Plain text made safe between tags: "&" first, then "<".
std::string escapeForTaggedText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        // Each character is replaced on its own, so the "&" of an inserted "&lt;" is never escaped
        // again: "a&<b" gives "a&amp;&lt;b". ">" passes through unchanged.
        if (c == '&') out += "&amp;";
        else if (c == '<') out += "&lt;";
        else out += c;
    }
    return out;
}

std::optional<std::string> firstName(const std::vector<RemoveDisplayItemPtr>& items) {
    // Only the first item's name reaches the purpose line; an empty group gives no name rather
    // than an empty string.
    if (items.empty()) return std::nullopt;
    return escapeForTaggedText(items.front()->getCachedName());
}

}  // namespace

void SelectedFilesGroupsByType::addItemsFrom(const RemoverDisplayInfo& info) {
    const uint64_t total = info.calculateTotalSize();
    // A total of zero is stored as no size, so the purpose line shows no size instead of zero
    // bytes.
    m_selectedSize = total != 0 ? std::optional<uint64_t>(total) : std::nullopt;
    // Taken from isPossibleToRemove, which also needs something to remove, so an empty run reads
    // as not calculated even with every size known.
    m_isSizeCalculated = info.isPossibleToRemove();

    std::vector<RemoveDisplayItemPtr> uninstall, cleanUp, remains, extensions;
    info.iterateItemsWithBlock([&](const RemoveDisplayItemPtr& item) {
        if (!item) return;
        switch (item->type()) {
        case RemoveDisplayItemType::Extension:
            extensions.push_back(item);
            break;
        // Application files fall into no bucket and so appear in no group.
        case RemoveDisplayItemType::ApplicationFile:
            break;
        case RemoveDisplayItemType::Application:
            // An Application-typed item that is not a RemoveDisplayAppItem is dropped from every
            // bucket.
            if (auto app = std::dynamic_pointer_cast<RemoveDisplayAppItem>(item)) {
                // Anything but a clean-up is an uninstall; a clean-up counts as remains when
                // cached as a leftover, else as a clean-up.
                if (app->removeType() != RemoveDisplayAppItemRemoveType::CleanUp) uninstall.push_back(item);
                else if (app->getCachedIsLeftover()) remains.push_back(item);
                else cleanUp.push_back(item);
            }
            break;
        }
    });
    m_applicationsForUninstall = std::move(uninstall);
    m_applicationsForCleanUp = std::move(cleanUp);
    m_remains = std::move(remains);
    m_extensions = std::move(extensions);

    const std::vector<RemoveDisplayItemPtr>* only = nullptr;
    int nonEmpty = 0;
    // only ends at the last non-empty group, which is the single one when nonEmpty is 1; with two
    // or more it is not used.
    for (const auto* group : {&m_applicationsForUninstall, &m_applicationsForCleanUp, &m_extensions, &m_remains})
        if (!group->empty()) {
            ++nonEmpty;
            only = group;
        }
    m_onlyOneGroup = nonEmpty == 1;
    m_oneGroupItems = m_onlyOneGroup ? *only : std::vector<RemoveDisplayItemPtr>{};
}

void SelectedFilesGroupsByType::addTo(RemoveDisplayItemsContainer& container) const {
    // A lone filled group goes in without a header; otherwise all four are added by name and the
    // container drops the empty ones.
    if (m_onlyOneGroup) {
        container.addFileGroupItems(m_oneGroupItems);
        return;
    }
    container.addFileGroupWithNameItems(SelectedFilesLocalizable::groupApplicationsUninstall(), m_applicationsForUninstall);
    container.addFileGroupWithNameItems(SelectedFilesLocalizable::groupApplicationsCleanup(), m_applicationsForCleanUp);
    container.addFileGroupWithNameItems(SelectedFilesLocalizable::groupExtensions(), m_extensions);
    container.addFileGroupWithNameItems(SelectedFilesLocalizable::groupRemains(), m_remains);
}

std::shared_ptr<PurposeViewData> SelectedFilesGroupsByType::buildPurposeViewData() const {
    auto data = std::make_shared<CustomPurposeViewData>();
    data->setSelectedSize(m_selectedSize);
    data->setIsSizeCalculated(m_isSizeCalculated);
    const auto uninstallName = firstName(m_applicationsForUninstall);
    const auto cleanUpName = firstName(m_applicationsForCleanUp);
    auto view = [](const std::optional<std::string>& name) {
        return name ? std::optional<std::string_view>(*name) : std::nullopt;
    };
    data->setPurposeText(
        SelectedFilesLocalizable::
            dialogTitleWithAppsCountForUninstallingAppsCountForCleanupExtensionsCountRemainsCountFirstAppNameForUninstallFirstAppNameForCleanup(
                static_cast<int64_t>(m_applicationsForUninstall.size()), static_cast<int64_t>(m_applicationsForCleanUp.size()),
                static_cast<int64_t>(m_extensions.size()), static_cast<int64_t>(m_remains.size()), view(uninstallName),
                view(cleanUpName)));
    return data;
}

void SelectedFilesGroupsByRemoveStatus::addItemsFrom(const RemoverDisplayInfo& info) {
    std::vector<RemoveDisplayItemPtr> removed, notRemoved;
    info.iterateItemsWithBlock([&](const RemoveDisplayItemPtr& item) {
        if (!item) return;
        (item->isMarkedAsRemoved() ? removed : notRemoved).push_back(item);
    });
    m_removedItems = std::move(removed);
    m_notRemovedItems = std::move(notRemoved);
}

void SelectedFilesGroupsByRemoveStatus::addTo(RemoveDisplayItemsContainer& container) const {
    // Not-removed items are added first, so what still needs attention comes above what is gone.
    container.addFileGroupWithNameItems(m_notRemovedItemsGroupName, m_notRemovedItems);
    container.addFileGroupWithNameItems(m_removedItemsGroupName, m_removedItems);
}
