#pragma once

#include <memory>
#include <optional>
#include <string>

#include "leftovers/SharedFilesGate.h"

class AppsContainer;

// What a caller asks of one entry for a removal request: the application,
// group or remains entry, and how much of it.
class SpecificRemoveInfoCustomSelectionDefinition {
public:
    static std::shared_ptr<SpecificRemoveInfoCustomSelectionDefinition> initWithItem(std::shared_ptr<AppsContainer> item) {
        return std::make_shared<SpecificRemoveInfoCustomSelectionDefinition>(std::move(item));
    }
    explicit SpecificRemoveInfoCustomSelectionDefinition(std::shared_ptr<AppsContainer> item) : m_item(std::move(item)) {}

    const std::shared_ptr<AppsContainer>& item() const { return m_item; }
    void setItem(std::shared_ptr<AppsContainer> item) { m_item = std::move(item); }
    // Leave out every item another application also lists.
    bool withoutCommonFiles() const { return m_withoutCommonFiles; }
    void setWithoutCommonFiles(bool value) { m_withoutCommonFiles = value; }
    // Leave out the groups the application needs to run: only its service files.
    bool selectForReset() const { return m_selectForReset; }
    void setSelectForReset(bool value) { m_selectForReset = value; }
    // The user agreed to take files that installed applications outside the
    // request still use; only an explicit answer to the shared-files question
    // sets it.
    SharedFilesConfirmation sharedFilesConfirmation() const { return m_confirmation; }
    void setSharedFilesConfirmation(SharedFilesConfirmation value) { m_confirmation = value; }
    // The bundle the request names (a dropped or opened application): of
    // several copies of the entry's application, that one alone is taken.
    // Without it, the copy the entry is named after.
    const std::optional<std::string>& chosenBundle() const { return m_chosenBundle; }
    void setChosenBundle(std::optional<std::string> path) { m_chosenBundle = std::move(path); }

private:
    std::shared_ptr<AppsContainer> m_item;
    bool m_withoutCommonFiles = false;
    bool m_selectForReset = false;
    SharedFilesConfirmation m_confirmation = SharedFilesConfirmation::NotGiven;
    std::optional<std::string> m_chosenBundle;
};
