/*
 * Saves a log by asking its delegate for a write provider and a writer, then, through modify, for
 * the value to write from the root object.
 */
#include "foundation/WritableLog.h"

#include "foundation/JObject.h"
#include "foundation/JWriter.h"
#include "foundation/WriteProvider.h"

void WritableLog::save() {
    if (!m_delegate) return;
    auto self = std::static_pointer_cast<WritableLog>(shared_from_this());
    auto provider = m_delegate->generateWriteProviderForLog(self);
    auto writer = m_delegate->generateWriterForLog(self);
    modify([self, provider, writer](const std::shared_ptr<JObject>& root) {
        auto value = self->m_delegate->prepareForWriteRootObjectOfLog(root, self);
        if (!value || !provider) return;
        // Nothing is written when the provider never calls the completion or when there is no
        // writer.
        provider->provideWriteCommandForObjectOfLogWithCompletion(value, self, [&](const WriteCommand& write) {
            if (writer) writer->writeValueUsingCommand(value, write);
        });
    });
}
