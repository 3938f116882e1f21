/*
 * Builds the document-types node from the given file types and takes its shown title from the
 * localized strings.
 */
#include "catalogue/SupportedFileTypesGroup.h"

#include "strings/AppModelLocalizable.h"

SupportedFileTypesGroup::SupportedFileTypesGroup(std::vector<AppItemSupportedFileType::Ptr> fileTypes)
    : _fileTypes(std::move(fileTypes)) {}

std::string SupportedFileTypesGroup::localizedGroupName() { return AppModelLocalizable::supportedFileTypesGroupName(); }
