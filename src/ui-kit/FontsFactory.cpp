/*
 * Resolves the program's named typefaces to Qt fonts, always ending at some font. fontWithNameSize
 * asks the current FontDatabase for the face and then walks that name's fixed fallback list. It
 * then tries the database's system font, and last a default QFont of the size. The database is
 * shared and lazily created under a mutex; tests can swap it. QtFontDatabase maps each name to a
 * family and style and answers only when Qt really provides that family.
 */
#include "ui-kit/FontsFactory.h"

#include <QFontDatabase>
#include <QFontInfo>
#include <QStringList>
#include <mutex>
#include <vector>

namespace {

using FontName = FontsFactory::FontName;

// Sizes are points of the original design, one point to one logical pixel.
void setSize(QFont& font, double size) {
    // Rounds half up to whole pixels with a floor of 1, so 12.5 gives 13 and 0.3 gives 1. A size
    // of zero or less leaves the font's own size.
    if (size > 0) font.setPixelSize(std::max(1, int(size + 0.5)));
}

// A PostScript name as the database's family and style.
struct Face {
    std::string_view postScriptName;
    const char* family;
    const char* style;
};

// Indexed by FontName's value in fontWithNameSize, so entries 0 to 9 must stay in the
// enumeration's order.
constexpr Face kFaces[] = {
    {"LucidaGrande", "Lucida Grande", "Regular"},
    {"OpenSans", "Open Sans", "Regular"},
    {"OpenSans-Bold", "Open Sans", "Bold"},
    {"OpenSans-Semibold", "Open Sans", "Semibold"},
    {"Helvetica", "Helvetica", "Regular"},
    {"Helvetica-Bold", "Helvetica", "Bold"},
    {"HelveticaNeue", "Helvetica Neue", "Regular"},
    {"HelveticaNeue-Bold", "Helvetica Neue", "Bold"},
    {"HelveticaNeue-Medium", "Helvetica Neue", "Medium"},
    {"HelveticaNeue-Light", "Helvetica Neue", "Light"},
};

class QtFontDatabase : public FontDatabase {
public:
    std::optional<QFont> fontWithPostScriptName(std::string_view name, double size) override {
        for (const Face& face : kFaces) {
            // Only the first entry whose name matches is tried; if neither of its candidates
            // answers, the result is nothing, with no further search.
            if (face.postScriptName != name) continue;
            const QString family = QString::fromLatin1(face.family);
            const QString style = QString::fromLatin1(face.style);
            // Styles come under one family or under a family named after the
            // style ("Open Sans Semibold"), depending on how fontconfig groups them.
            for (const QString& candidate : {family, family + QLatin1Char(' ') + style}) {
                if (!QFontDatabase::hasFamily(candidate)) continue;
                const QStringList styles = QFontDatabase::styles(candidate);
                if (!styles.contains(style, Qt::CaseInsensitive)) continue;
                QFont font = QFontDatabase::font(candidate, style, 12);
                setSize(font, size);
                // Qt may resolve the request to another family; checking the resolved family turns
                // such a substitution into a miss, so the fallback chain runs.
                if (QFontInfo(font).family().compare(candidate, Qt::CaseInsensitive) != 0) continue;
                return font;
            }
            return std::nullopt;
        }
        return std::nullopt;
    }
    std::optional<QFont> systemFontOfSize(double size) override {
        QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        setSize(font, size);
        return font;
    }
    std::optional<QFont> boldSystemFontOfSize(double size) override {
        QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
        font.setBold(true);
        setSize(font, size);
        return font;
    }
};

std::mutex g_databaseMutex;
std::shared_ptr<FontDatabase> g_database;

std::shared_ptr<FontDatabase> database() {
    std::lock_guard lock(g_databaseMutex);
    // Created on first use, and again after a test resets it to nullptr. Returning a copy of the
    // shared pointer keeps the database alive through a call even if a test replaces it meanwhile.
    if (!g_database) g_database = std::make_shared<QtFontDatabase>();
    return g_database;
}

// Each chain ends at system or systemBold, matching the weight. The light face steps through the
// regular faces, e.g. helveticaNeueLight -> helveticaNeue -> helvetica -> system.
std::vector<FontName> fallbacks(FontName name) {
    switch (name) {
    case FontName::lucidaGrande:
    case FontName::openSans:
    case FontName::helveticaNeue: return {FontName::helvetica, FontName::system};
    case FontName::openSansBold:
    case FontName::openSansSemibold:
    case FontName::helveticaNeueBold:
    case FontName::helveticaNeueMedium: return {FontName::helveticaBold, FontName::systemBold};
    case FontName::helvetica: return {FontName::system};
    case FontName::helveticaBold: return {FontName::systemBold};
    case FontName::helveticaNeueLight: return {FontName::helveticaNeue, FontName::helvetica, FontName::system};
    case FontName::system:
    case FontName::systemBold: return {};
    }
    return {};
}

}  // namespace

std::optional<FontsFactory::FontName> FontsFactory::fontNameFromRawValue(int64_t raw) {
    // Exactly the enumerators 0 to 11 are accepted.
    if (raw < 0 || raw > 11) return std::nullopt;
    return FontName(int(raw));
}

QFont FontsFactory::fontWithNameSize(FontName name, double size) {
    auto db = database();
    // Only the two system names go to the system-font calls; every other name is looked up by its
    // kFaces entry.
    auto ask = [&](FontName face) -> std::optional<QFont> {
        if (face == FontName::system) return db->systemFontOfSize(size);
        if (face == FontName::systemBold) return db->boldSystemFontOfSize(size);
        return db->fontWithPostScriptName(kFaces[int(face)].postScriptName, size);
    };
    if (auto font = ask(name)) return *font;
    for (FontName fallback : fallbacks(name)) {
        // A system entry ends the walk whether or not it answered.
        if (fallback == FontName::system || fallback == FontName::systemBold) {
            if (auto font = ask(fallback)) return *font;
            break;
        }
        if (auto font = ask(fallback)) return *font;
    }
    // Last resorts: the database's plain system font, then a default-constructed font of the size,
    // so a database that answers nothing still yields a font.
    if (auto font = db->systemFontOfSize(size)) return *font;
    QFont font;
    setSize(font, size);
    return font;
}

QFont FontsFactory::fontWithNameSize(int64_t rawName, double size) {
    // An unknown raw value is treated as the system name.
    return fontWithNameSize(fontNameFromRawValue(rawName).value_or(FontName::system), size);
}

void FontsFactory::setFontDatabaseForTesting(std::shared_ptr<FontDatabase> db) {
    std::lock_guard lock(g_databaseMutex);
    // Passing nullptr makes the next database() call build the Qt database again.
    g_database = std::move(db);
}

QFont openSansWithSize(double size) { return FontsFactory::fontWithNameSize(FontsFactory::FontName::openSans, size); }
QFont openSansSemiboldWithSize(double size) { return FontsFactory::fontWithNameSize(FontsFactory::FontName::openSansSemibold, size); }
QFont openSansBoldWithSize(double size) { return FontsFactory::fontWithNameSize(FontsFactory::FontName::openSansBold, size); }
QFont helveticaNeueLightOfSize(double size) { return FontsFactory::fontWithNameSize(FontsFactory::FontName::helveticaNeueLight, size); }
QFont helveticaNeueMediumOfSize(double size) { return FontsFactory::fontWithNameSize(FontsFactory::FontName::helveticaNeueMedium, size); }
