/*
 * Shared fixture for the shell tests. Each fake service returns the fields a test sets and counts
 * or records the calls made to it. ShellTest writes the program's bundle with its Info.plist,
 * makes it the main bundle, resets the user defaults and then points each shared service slot at
 * its fake. The fakes are held as shared_ptr members, so a test can change a field at any time and
 * the services see the change. The destructor drains the main queue before resetting the services,
 * so queued work still runs against the fakes.
 */
#pragma once

#include "platform/UserDefaults.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QWidget>
#include <memory>
#include <string>

#include "QtTestApp.h"
#include "platform/Bundle.h"
#include "platform/Dispatch.h"
#include "shell/ShellServices.h"
#include "ui-kit/UiKitFixture.h"

// Counters, tracked content, selection summary and promotions that tests set.
struct FakeCounter : NewestItemsBadgeSource {
    int64_t count = 0;
    int resets = 0;
    int64_t countOfNewestItems() const override { return count; }
    // Zeroes the count and counts the call, so a test can check both effects.
    void resetCountOfNewestItems() override {
        count = 0;
        ++resets;
    }
};

struct FakeContent : TrackedContent {
    int saves = 0;
    void saveContent() override { ++saves; }
};

struct FakeSummary : RemovalSummary {
    int64_t apps = 0, partlyApps = 0, items = 0;
    uint64_t size = 0;
    // Defaults to true, so the total size counts as known unless a test says otherwise.
    bool sizeKnown = true;
    int64_t countOfSelectedApps() const override { return apps; }
    int64_t countOfPartlySelectedApps() const override { return partlyApps; }
    int64_t countOfSelectedItems() const override { return items; }
    uint64_t totalSize() const override { return size; }
    bool isAllSizeKnown() const override { return sizeKnown; }
};

struct FakePromotions : PromotionServices {
    bool freshNews = false;
    bool advertisement = false;
    int supportShown = 0, catalogueShown = 0;
    // Records each position and anchor pair in call order.
    std::vector<std::pair<QPoint, QPointF>> newsShown;
    bool isHasFreshNews() const override { return freshNews; }
    bool isNeedShowAdvertisement() const override { return advertisement; }
    void showNewsAtPosition(QPoint position, QPointF anchor) override { newsShown.emplace_back(position, anchor); }
    void showSupportDialog() override { ++supportShown; }
    void showProductCatalogue() override { ++catalogueShown; }
    // Returns a new widget with no parent, so whoever calls this must give it a parent or delete
    // it. The object name lets tests find it.
    QWidget* createAdvertisementView() override {
        auto* view = new QWidget;
        view->setObjectName(QStringLiteral("advertisement"));
        return view;
    }
};

// A root whose program bundle holds the images and an Info.plist, with the
// services replaced by fakes for each test.
class ShellTest : public ::testing::Test {
protected:
    ShellTest() {
        qtTestApp();
        m_bundle.root().write("/Applications/Brisqo Pro.app/Contents/Info.plist",
                              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                              "<key>CFBundleName</key><string>Brisqo Pro</string>"
                              "<key>CFBundleShortVersionString</key><string>3.4</string>"
                              "<key>CFBundleVersion</key><string>812</string>"
                              "</dict></plist>\n");
        // The bundle must be written before it is opened here as the main bundle.
        platform::Bundle::setMainBundleForTesting(platform::Bundle::bundleWithPath("/Applications/Brisqo Pro.app"));
        // The defaults of this test's root.
        platform::UserDefaults::resetStandardForTesting();
        // Every slot gets this test's fakes; ~ShellTest resets them.
        auto& services = ShellServices::shared();
        services.removalSummary = summary;
        services.leftoversCounter = leftovers;
        services.extGroupsCounter = extGroups;
        services.remainsContentInfo = remainsContent;
        services.extensionsContentInfo = extensionsContent;
        services.promotions = promotions;
    }
    ~ShellTest() override {
        // Drains queued blocks first, while the fakes are still installed.
        platform::drainMainQueue();
        ShellServices::resetForTesting();
    }

    // Saves the grab for a look and checks its size.
    static QImage grabAt(QWidget& widget, QSize size, const char* name) {
        const QImage image = widget.grab().toImage();
        // Dividing by devicePixelRatio compares in logical pixels: at ratio 2, a 200×100 grab
        // matches QSize(100, 50).
        EXPECT_EQ(image.size() / image.devicePixelRatio(), size);
        image.save(QString::fromLatin1(BRISQO_GRAB_DIR) + "/" + name + ".png");
        return image;
    }

    UiKitBundle m_bundle;
    std::shared_ptr<FakeSummary> summary = std::make_shared<FakeSummary>();
    std::shared_ptr<FakeCounter> leftovers = std::make_shared<FakeCounter>();
    std::shared_ptr<FakeCounter> extGroups = std::make_shared<FakeCounter>();
    std::shared_ptr<FakeContent> remainsContent = std::make_shared<FakeContent>();
    std::shared_ptr<FakeContent> extensionsContent = std::make_shared<FakeContent>();
    std::shared_ptr<FakePromotions> promotions = std::make_shared<FakePromotions>();
};
