/*
 * Builds tiny GIFs in memory and checks GIFAnimation against them: the rule that turns a frame's
 * reported delays into seconds, the frames, delays, key times and duration it decodes, the empty
 * result for data that does not decode, playback in an AnimatedImageView on the fixture's clock,
 * and the choice of bundled picture by screen scale. makeGif writes each frame as one palette
 * colour with an optional declared delay, so each expected colour and time can be read straight
 * off the arguments.
 */
#include <gtest/gtest.h>

#include <QByteArray>
#include <optional>
#include <vector>

#include "RightPanelTestSupport.h"
#include "lists/GIFAnimation.h"
#include "platform/FileManager.h"

namespace {

// A GIF of 2 by 2 frames, each one colour of a four-colour palette, with the
// declared delay of each frame in hundredths of a second (none: no control
// block for that frame).
QByteArray makeGif(const std::vector<int>& colours, const std::vector<std::optional<int>>& delays) {
    QByteArray gif("GIF89a");
    auto u16 = [&](int v) {
        gif.append(char(v & 0xFF));
        gif.append(char((v >> 8) & 0xFF));
    };
    u16(2);
    u16(2);
    gif.append(char(0x91));  // a global table of 4 colours
    // Background colour index and pixel aspect ratio, both zero.
    gif.append('\0');
    gif.append('\0');
    // Palette entries 0 to 3 are red, green, blue and white, so a colour argument of 0 gives a red
    // frame and 2 a blue one.
    const unsigned char palette[] = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
    gif.append(reinterpret_cast<const char*>(palette), sizeof palette);
    for (size_t i = 0; i < colours.size(); ++i) {
        if (delays[i]) {
            // Graphic control extension: introducer, label, block size 4 and packed fields of
            // zero; the delay follows as a little-endian u16.
            gif.append("\x21\xF9\x04\x00", 4);
            u16(*delays[i]);
            // Transparent colour index, then the terminator that closes the extension.
            gif.append("\x00\x00", 2);
        }
        // Image descriptor: the frame sits at 0,0 and covers the whole 2 by 2 screen.
        gif.append(char(0x2C));
        u16(0);
        u16(0);
        u16(2);
        u16(2);
        // Packed byte of zero: no local colour table, so the global palette applies.
        gif.append('\0');
        gif.append(char(2));  // minimum code size
        // Three-bit codes: a clear before every pixel keeps each one a literal.
        std::vector<int> codes;
        for (int p = 0; p < 4; ++p) {
            codes.push_back(4);
            codes.push_back(colours[i]);
        }
        // Code 5 is the end-of-information code for a minimum code size of 2, where 4 is the clear
        // code.
        codes.push_back(5);
        QByteArray data;
        unsigned bits = 0, count = 0;
        for (int code : codes) {
            // Codes are packed least significant bit first; nine codes of 3 bits make 27 bits, so
            // the loop emits three bytes.
            bits |= unsigned(code) << count;
            count += 3;
            while (count >= 8) {
                data.append(char(bits & 0xFF));
                bits >>= 8;
                count -= 8;
            }
        }
        // The 3 bits left over from 27 go into a fourth, partly filled byte.
        if (count) data.append(char(bits & 0xFF));
        // The four data bytes fit one sub-block; its length byte comes first and the zero after it
        // ends the frame's data.
        gif.append(char(data.size()));
        gif.append(data);
        gif.append('\0');
    }
    gif.append(char(0x3B));
    return gif;
}

// Each frame is one colour, so the top-left pixel stands for the whole frame.
QRgb colourOf(const QImage& frame) { return frame.pixelColor(0, 0).rgb(); }

class GIFAnimationTest : public RightPanelFixture {
protected:
    // Uses ListsFixture's advance, which moves the fixture clock on and runs the main-queue work
    // that came due.
    void advance(double seconds) { ListsFixture::advance(seconds); }
};

TEST(GIFAnimationDelay, TheDelayRule) {
    struct Case {
        std::optional<double> unclamped, declared;
        double expected;
    };
    // Per these cases an unclamped value above 0.01 wins outright; 0.01 or less becomes 0.1;
    // without one, a positive declared delay is kept and zero or a missing one becomes 0.1.
    const std::vector<Case> cases = {
        {0.0, std::nullopt, 0.1},   {0.01, std::nullopt, 0.1},  {0.011, std::nullopt, 0.011},
        {std::nullopt, std::nullopt, 0.1}, {std::nullopt, 0.25, 0.25}, {std::nullopt, 0.0, 0.1},
        {0.05, 0.5, 0.05},  // the unclamped value wins
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(GIFAnimation::frameDelay(c.unclamped, c.declared), c.expected)
            << (c.unclamped ? *c.unclamped : -1) << " / " << (c.declared ? *c.declared : -1);
}

TEST(GIFAnimationFrames, DelaysKeyTimesAndTheFirstFrameOnly) {
    // Declared delays of 0 and 1 hundredths fall under the 0.1 floor, 5 stays 0.05 and the missing
    // one becomes 0.1, which sum to 0.35.
    const QByteArray gif = makeGif({0, 1, 2, 3}, {0, 1, 5, std::nullopt});
    const auto animation = GIFAnimation::createGIFAnimation(gif);
    ASSERT_EQ(animation.values.size(), 4u);
    EXPECT_EQ(animation.delays, (std::vector<double>{0.1, 0.1, 0.05, 0.1}));
    EXPECT_DOUBLE_EQ(animation.duration, 0.35);
    ASSERT_EQ(animation.keyTimes.size(), 4u);
    // Key times are cumulative end times over the duration: frame 2 ends at 0.1 + 0.1 + 0.05 =
    // 0.25.
    EXPECT_DOUBLE_EQ(animation.keyTimes[0], 0.1 / 0.35);
    EXPECT_DOUBLE_EQ(animation.keyTimes[2], 0.25 / 0.35);
    EXPECT_EQ(animation.keyTimes.back(), 1.0);
    EXPECT_EQ(colourOf(animation.values[0]), qRgb(255, 0, 0));
    EXPECT_EQ(colourOf(animation.values[2]), qRgb(0, 0, 255));

    // With the second argument true every frame is the first (red) frame, while delays and key
    // times stay those of the moving version.
    const auto still = GIFAnimation::createGIFAnimation(gif, true);
    ASSERT_EQ(still.values.size(), 4u);
    for (const auto& frame : still.values) EXPECT_EQ(colourOf(frame), qRgb(255, 0, 0));
    EXPECT_DOUBLE_EQ(still.duration, 0.35);
    EXPECT_EQ(still.keyTimes, animation.keyTimes);
}

TEST(GIFAnimationFrames, DataThatDoesNotDecodeGivesNothing) {
    // Empty data, a bare header, plain text and a PNG signature each yield no frames and zero
    // duration.
    for (const QByteArray& data : {QByteArray(), QByteArray("GIF89a"), QByteArray("not a picture at all"),
                                   QByteArray("\x89PNG\r\n\x1a\n", 8)}) {
        const auto animation = GIFAnimation::createGIFAnimation(data);
        EXPECT_TRUE(animation.values.empty());
        EXPECT_EQ(animation.duration, 0);
    }
}

TEST_F(GIFAnimationTest, AViewPlaysTheFramesOnTheProcessClock) {
    AnimatedImageView view;
    view.resize(20, 20);
    // Delays come out as 0.1, 0.1 and 0.2, so one loop lasts 0.4 seconds.
    view.setAnimation(GIFAnimation::createGIFAnimation(makeGif({0, 1, 2}, {0, 1, 20})));
    EXPECT_EQ(view.currentFrameIndex(), 0u);
    advance(0.1);
    EXPECT_EQ(view.currentFrameIndex(), 1u);
    advance(0.1);
    EXPECT_EQ(view.currentFrameIndex(), 2u);
    EXPECT_EQ(view.grab().toImage().pixelColor(10, 10).rgb(), qRgb(0, 0, 255));
    // 0.1 + 0.1 + 0.2 = 0.4 seconds, a full loop, so frame 0 shows again.
    advance(0.2);  // the loop starts again
    EXPECT_EQ(view.currentFrameIndex(), 0u);
    view.removeAllAnimations();
    EXPECT_FALSE(view.currentFrameIndex());
}

TEST_F(GIFAnimationTest, AScaleAboveOneTakesTheDoubleSizedPicture) {
    auto bytes = [](const char* file) {
        return QByteArray::fromStdString(
            platform::readFile(std::string("/Applications/Brisqo Pro.app/Contents/Resources/") + file).value());
    };
    EXPECT_EQ(GIFAnimation::resourceData("Comp-1_2", 1.0), bytes("Comp-1_2.gif"));
    EXPECT_EQ(GIFAnimation::resourceData("Comp-1_2", 1.9), bytes("Comp-1_2.gif"));  // truncated to 1
    // At scale 2 or more the @2x file is read instead.
    EXPECT_EQ(GIFAnimation::resourceData("Comp-1_2", 2.0), bytes("Comp-1_2@2x.gif"));
    EXPECT_TRUE(GIFAnimation::resourceData("missing", 1.0).isEmpty());
    // Our pictures decode, the double-sized one at twice the size.
    const auto normal = GIFAnimation::createGIFAnimation(GIFAnimation::resourceData("uninstaller_AppStore_movie3_resized", 1));
    const auto doubled = GIFAnimation::createGIFAnimation(GIFAnimation::resourceData("uninstaller_AppStore_movie3_resized", 2));
    ASSERT_FALSE(normal.values.empty());
    ASSERT_EQ(doubled.values.size(), normal.values.size());
    EXPECT_EQ(doubled.values[0].size(), normal.values[0].size() * 2);
}

}  // namespace
