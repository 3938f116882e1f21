#pragma once

#include <QFont>
#include <memory>
#include <optional>
#include <string_view>

// Where the factory gets its faces. The Qt font database substitutes a
// missing family silently, so an implementation answers a face only when it
// really has it.
class FontDatabase {
public:
    virtual ~FontDatabase() = default;
    // The face of that PostScript name at `size` points, or nothing.
    virtual std::optional<QFont> fontWithPostScriptName(std::string_view name, double size) = 0;
    virtual std::optional<QFont> systemFontOfSize(double size) = 0;
    virtual std::optional<QFont> boldSystemFontOfSize(double size) = 0;
};

// The program's typefaces. Every request ends at a font: a missing face
// walks its fixed fallback chain down to the system font of the size.
class FontsFactory {
public:
    enum class FontName : int {
        lucidaGrande = 0,
        openSans = 1,
        openSansBold = 2,
        openSansSemibold = 3,
        helvetica = 4,
        helveticaBold = 5,
        helveticaNeue = 6,
        helveticaNeueBold = 7,
        helveticaNeueMedium = 8,
        helveticaNeueLight = 9,
        system = 10,
        systemBold = 11,
    };
    // Nothing outside 0 to 11.
    static std::optional<FontName> fontNameFromRawValue(int64_t raw);

    static QFont fontWithNameSize(FontName name, double size);
    // The same reached by raw value, as code calling by selector does; a raw
    // value outside the enumeration gives the system font of the size.
    static QFont fontWithNameSize(int64_t rawName, double size);

    // The database in use: Qt's, until a test replaces it (nullptr restores).
    static void setFontDatabaseForTesting(std::shared_ptr<FontDatabase> database);
};

QFont openSansWithSize(double size);
QFont openSansSemiboldWithSize(double size);
QFont openSansBoldWithSize(double size);
QFont helveticaNeueLightOfSize(double size);
QFont helveticaNeueMediumOfSize(double size);
