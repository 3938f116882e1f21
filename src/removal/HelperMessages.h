#pragma once

#include <functional>
#include <memory>

class FileMessage;

// Hands a command to the Trash-watching helper (which ignores it while the
// helper does not run). Tests capture the commands instead.
void sendHelperMessage(const std::shared_ptr<FileMessage>& message);
// Tests: commands go to `sink` until called with nullptr.
void setHelperMessageSinkForTesting(std::function<void(const std::shared_ptr<FileMessage>&)> sink);
