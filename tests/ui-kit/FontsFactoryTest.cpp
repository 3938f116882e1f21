/*
 * Tests how FontsFactory chooses a font for each named face by walking a fixed list of fallbacks
 * through a font database. A fake database answers only the PostScript names it is given and
 * records every request in order, so each case checks both the font returned and the exact walk.
 * FakeDatabaseScope installs the fake for the length of one scope and hands back nullptr when it
 * ends. The last test uses Qt's real database instead.
 */
#include <gtest/gtest.h>

#include <QFontInfo>
#include <set>
#include <string>
#include <vector>

#include "QtTestApp.h"
#include "ui-kit/FontsFactory.h"

namespace {

// Answers only the faces it holds and records every request.
class FakeFontDatabase : public FontDatabase {
public:
    explicit FakeFontDatabase(std::set<std::string> faces, bool hasSystemFont = true)
        : m_faces(std::move(faces)), m_hasSystemFont(hasSystemFont) {}

    // The name is recorded before the check, so failed requests also appear in the walk. Returning
    // nullopt makes the factory move on to its next fallback.
    std::optional<QFont> fontWithPostScriptName(std::string_view name, double size) override {
        lookups.emplace_back(name);
        if (!m_faces.count(std::string(name))) return std::nullopt;
        return font(std::string(name), size);
    }
    std::optional<QFont> systemFontOfSize(double size) override {
        lookups.emplace_back("<system>");
        if (!m_hasSystemFont) return std::nullopt;
        return font("<system>", size);
    }
    std::optional<QFont> boldSystemFontOfSize(double size) override {
        lookups.emplace_back("<systemBold>");
        if (!m_hasSystemFont) return std::nullopt;
        return font("<systemBold>", size);
    }

    std::vector<std::string> lookups;

private:
    // The family is the requested name and the size is set in points, so the result's family shows
    // which request answered.
    static QFont font(const std::string& name, double size) {
        QFont f(QString::fromStdString(name));
        f.setPointSizeF(size);
        return f;
    }
    std::set<std::string> m_faces;
    bool m_hasSystemFont;
};

struct FakeDatabaseScope {
    explicit FakeDatabaseScope(std::shared_ptr<FakeFontDatabase> db) { FontsFactory::setFontDatabaseForTesting(std::move(db)); }
    ~FakeDatabaseScope() { FontsFactory::setFontDatabaseForTesting(nullptr); }
};

using FontName = FontsFactory::FontName;

}  // namespace

TEST(FontsFactory, FallbackWalks) {
    struct Case {
        FontName name;
        std::set<std::string> faces;
        std::string result;
        std::vector<std::string> lookups;
    };
    // In the second case nothing is known, so openSansSemibold walks OpenSans-Semibold, then
    // Helvetica-Bold, then the bold system font. The last two cases show that system and
    // systemBold ask only the system font, even when Helvetica is available.
    const Case cases[] = {
        {FontName::openSansSemibold, {"Helvetica-Bold"}, "Helvetica-Bold", {"OpenSans-Semibold", "Helvetica-Bold"}},
        {FontName::openSansSemibold, {}, "<systemBold>", {"OpenSans-Semibold", "Helvetica-Bold", "<systemBold>"}},
        {FontName::openSans, {"OpenSans"}, "OpenSans", {"OpenSans"}},
        {FontName::helveticaNeueLight, {}, "<system>", {"HelveticaNeue-Light", "HelveticaNeue", "Helvetica", "<system>"}},
        {FontName::helveticaNeueLight, {"Helvetica"}, "Helvetica", {"HelveticaNeue-Light", "HelveticaNeue", "Helvetica"}},
        {FontName::lucidaGrande, {"Helvetica", "Helvetica-Bold"}, "Helvetica", {"LucidaGrande", "Helvetica"}},
        {FontName::helveticaNeueMedium, {"Helvetica-Bold"}, "Helvetica-Bold", {"HelveticaNeue-Medium", "Helvetica-Bold"}},
        {FontName::system, {"Helvetica"}, "<system>", {"<system>"}},
        {FontName::systemBold, {"Helvetica"}, "<systemBold>", {"<systemBold>"}},
    };
    for (const Case& c : cases) {
        // A new fake for each case keeps lookups limited to this one call.
        auto db = std::make_shared<FakeFontDatabase>(c.faces);
        FakeDatabaseScope scope(db);
        const QFont font = FontsFactory::fontWithNameSize(c.name, 16);
        EXPECT_EQ(font.family().toStdString(), c.result) << int(c.name);
        EXPECT_EQ(font.pointSizeF(), 16) << int(c.name);
        EXPECT_EQ(db->lookups, c.lookups) << int(c.name);
    }
}

// When the bold system font also fails, one more request for the regular system font ends the
// walk.
TEST(FontsFactory, WithoutASystemFontTheWalkEndsWithOneMoreRegularRequest) {
    auto db = std::make_shared<FakeFontDatabase>(std::set<std::string>{}, false);
    FakeDatabaseScope scope(db);
    FontsFactory::fontWithNameSize(FontName::openSansBold, 12);
    EXPECT_EQ(db->lookups, (std::vector<std::string>{"OpenSans-Bold", "Helvetica-Bold", "<systemBold>", "<system>"}));
}

TEST(FontsFactory, RawValuesAndShortNames) {
    // 12 and -1 lie outside the known names, so neither converts to one.
    EXPECT_FALSE(FontsFactory::fontNameFromRawValue(12));
    EXPECT_FALSE(FontsFactory::fontNameFromRawValue(-1));
    auto db = std::make_shared<FakeFontDatabase>(
        std::set<std::string>{"OpenSans", "OpenSans-Bold", "OpenSans-Semibold", "HelveticaNeue-Light", "HelveticaNeue-Medium"});
    FakeDatabaseScope scope(db);
    // The raw values 1, 2 and 3 resolve to the same faces as the openSans, openSansBold and
    // openSansSemibold helpers.
    EXPECT_EQ(FontsFactory::fontWithNameSize(int64_t(1), 10).family(), openSansWithSize(10).family());
    EXPECT_EQ(FontsFactory::fontWithNameSize(int64_t(2), 10).family(), openSansBoldWithSize(10).family());
    EXPECT_EQ(FontsFactory::fontWithNameSize(int64_t(3), 10).family(), openSansSemiboldWithSize(10).family());
    EXPECT_EQ(openSansSemiboldWithSize(10).family(), "OpenSans-Semibold");
    EXPECT_EQ(helveticaNeueLightOfSize(10).family(), "HelveticaNeue-Light");
    EXPECT_EQ(helveticaNeueMediumOfSize(10).family(), "HelveticaNeue-Medium");
}

// Qt's own database: Open Sans is installed with the program's packages,
// the Apple faces are not, and a substitute never counts as the face.
TEST(FontsFactory, QtDatabaseAnswersOnlyFacesItHas) {
    qtTestApp();
    const QFont semibold = openSansSemiboldWithSize(16);
    // QFontInfo reports the face Qt actually resolved, so a substitute would show up here under a
    // different family.
    EXPECT_TRUE(QFontInfo(semibold).family().startsWith("Open Sans"));
    // Through Qt's database the requested size ends up as the pixel size, whereas the fake above
    // sets it in points.
    EXPECT_EQ(semibold.pixelSize(), 16);
    const QFont light = helveticaNeueLightOfSize(18);
    EXPECT_FALSE(QFontInfo(light).family().contains("Helvetica Neue"));
    EXPECT_EQ(light.pixelSize(), 18);
}
