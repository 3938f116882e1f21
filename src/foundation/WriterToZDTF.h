#pragma once

#include "foundation/JWriter.h"

// One writing run of WriterToZDTF.
class EncapsulatedWriterToZDTF {
public:
    void writeValueUsingCommand(const std::shared_ptr<JValue>& value, const WriteCommand& write);
};

// A plain-text rendering of a log of removed files: per group a line "*",
// tab, group; then "!" lines of kept paths, "x" lines of removed paths, "-"
// lines of original path and path in trash; then an empty line. Lines are
// tab-separated.
class WriterToZDTF : public JWriter {
public:
    void writeValueUsingCommand(const std::shared_ptr<JValue>& value, const WriteCommand& write) override;
};
