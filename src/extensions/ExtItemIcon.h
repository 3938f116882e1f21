#pragma once

#include <string>

// An extension item's icon as a description that the interface turns into a
// picture: the workspace icon of a file, the workspace icon of a file type
// (by extension), one of the program's images by name, or an image file.
struct ExtItemIcon {
    enum class Kind { workspaceFile, workspaceFileType, imageNamed, imageFile };
    Kind kind = Kind::imageNamed;
    std::string value;

    static ExtItemIcon forFile(std::string path) { return {Kind::workspaceFile, std::move(path)}; }
    static ExtItemIcon forFileType(std::string extension) { return {Kind::workspaceFileType, std::move(extension)}; }
    static ExtItemIcon named(std::string name) { return {Kind::imageNamed, std::move(name)}; }
    static ExtItemIcon fromImageFile(std::string path) { return {Kind::imageFile, std::move(path)}; }

    friend bool operator==(const ExtItemIcon&, const ExtItemIcon&) = default;
};
