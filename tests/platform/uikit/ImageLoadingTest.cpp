/*
 * Checks remote image loading into image views and the shared remote image cache. showRemoteImage
 * puts the placeholder in at once and swaps in the downloaded image when it arrives. Successful
 * images are kept in memory by address, so a second view gets the same image object without a new
 * request. A view given a newer address must end with that address's image even if the older
 * download finishes later. Addresses that fail in any way deliver null, stay out of the cache and
 * leave the placeholder in place.
 */
#include "platform/uikit/ImageLoading.h"
#include "platform/foundation/NSURL.h"
#include "platform/graphics/CGImage.h"
#include "platform/graphics/GraphicsContext.h"
#include "platform/uikit/RemoteImageCache.h"
#include "support/LoopbackHttpServer.h"
#include "support/PlatformFixture.h"
#include "support/ServerProcess.h"
#include "support/TemporaryFolder.h"

#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

namespace zembu {
namespace {

using testing::CannedReply;

// The avatar service's colour for an account ending in 1 (the local app server's palette).
const UIColor AvatarOrange(0xfc / 255.0, 0xab / 255.0, 0x53 / 255.0, 1);

// Draws an opaque square of one colour at scale 1, so its pixel size equals side; it serves both
// as the placeholder and as the PNG source.
std::shared_ptr<UIImage> filledImage(const UIColor& colour, CGFloat side) {
    UIGraphicsImageContext drawing({side, side}, UIGraphicsOpacity::Opaque, 1);
    drawing.context().fillRect({0, 0, side, side}, colour);
    return drawing.takeImage();
}

// The colour of the pixel at the middle of the image's top edge, a few pixels in.
UIColor topMiddle(const std::shared_ptr<UIImage>& image) {
    return image->cgImage()->colorAtPixel(image->cgImage()->width() / 2, 5);
}

class ImageLoadingTest : public testing::PlatformFixture {
protected:
    void SetUp() override {
        PlatformFixture::SetUp();
        // The cache is shared across tests, so its memory is emptied before each one; otherwise an
        // earlier test's image could answer without a download.
        RemoteImageCache::shared().clearMemory();
        // A 1x1 gray image: the tests compare images by pointer, so any distinct image works as
        // the placeholder.
        placeholder = filledImage(UIColor::grayColor(), 1);
    }

    // Runs the main loop until `done` holds; false after 10 s of real time (a hang, not a wait).
    static bool runUntil(const std::function<bool()>& done) { return loop().runUntil(done, 10.0); }

    std::string pngBytes(const UIColor& colour) {
        auto file = m_folder.path() / "image.png";
        // Writes an 8x8 PNG into the temporary folder and reads the whole file back to use as a
        // response body.
        EXPECT_TRUE(filledImage(colour, 8)->writePNG(file));
        std::ifstream stream(file, std::ios::binary);
        return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
    }

    std::shared_ptr<UIImage> placeholder;

private:
    testing::TemporaryFolder m_folder;
};

TEST_F(ImageLoadingTest, ThePlaceholderShowsFirstThenTheImageFromTheAvatarService) {
    testing::ServerProcess server;
    auto url = NSURL::URLWithString(server.baseUrl() + "/qzone/12341/12341/100");
    auto view = UIImageView::create();
    showRemoteImage(view, url, placeholder);
    EXPECT_EQ(view->image(), placeholder);

    // Waiting on a pointer change works because the view holds the placeholder object itself until
    // the download lands.
    ASSERT_TRUE(runUntil([&] { return view->image() != placeholder; }));
    ASSERT_TRUE(view->image());
    EXPECT_EQ(view->image()->size(), (CGSize{100, 100}));
    EXPECT_TRUE(topMiddle(view->image()).isApproximately(AvatarOrange, 0.02));

    // The same address again shows at once, from memory, without asking the server.
    auto other = UIImageView::create();
    showRemoteImage(other, url, placeholder);
    EXPECT_EQ(other->image(), view->image());
    // Exactly one request received proves that the second view was served from memory.
    EXPECT_EQ(server.receivedRequests().size(), 1u);
}

TEST_F(ImageLoadingTest, AReusedViewEndsWithTheImageOfItsLatestAddress) {
    testing::LoopbackHttpServer server;
    auto earlier = CannedReply{200, pngBytes(UIColor::redColor()), "image/png"};
    // The 0.3 s delay makes the earlier download finish after the latest one, which sets up the
    // out-of-order arrival.
    earlier.delaySeconds = 0.3;
    server.reply("/earlier.png", earlier);
    server.reply("/latest.png", {200, pngBytes(UIColor::blueColor()), "image/png"});
    auto earlierURL = NSURL::URLWithString(server.baseURL() + "/earlier.png");

    auto reused = UIImageView::create();
    showRemoteImage(reused, earlierURL, placeholder);
    showRemoteImage(reused, NSURL::URLWithString(server.baseURL() + "/latest.png"), placeholder);
    // Another view that still wants the earlier address gets it.
    auto stillWaiting = UIImageView::create();
    // A second view asking for the earlier address shows that giving a view a new address does not
    // withdraw the earlier image from other views.
    showRemoteImage(stillWaiting, earlierURL, placeholder);

    // Waiting for the slower, earlier image means both downloads have finished by the time the
    // reused view is checked.
    ASSERT_TRUE(runUntil([&] { return stillWaiting->image() != placeholder; }));
    EXPECT_TRUE(topMiddle(stillWaiting->image()).isApproximately(UIColor::redColor(), 0.02));
    ASSERT_NE(reused->image(), placeholder);
    EXPECT_TRUE(topMiddle(reused->image()).isApproximately(UIColor::blueColor(), 0.02))
        << "the earlier address arrived last and must not show";
}

TEST_F(ImageLoadingTest, AnAddressThatGivesNoImageLeavesThePlaceholderAndIsNotKept) {
    testing::LoopbackHttpServer server;
    server.reply("/missing.png", CannedReply::json(R"({"error": "not found"})", 404));
    server.reply("/page", CannedReply::html("<p>not an image</p>"));
    server.reply("/dropped.png", CannedReply::dropConnection());
    // Four kinds of failure: an HTTP error, a body that is not an image, a dropped connection, and
    // a port with nothing listening.
    for (const std::string address :
         {server.baseURL() + "/missing.png", server.baseURL() + "/page", server.baseURL() + "/dropped.png",
          std::string("http://127.0.0.1:1/closed.png")}) {
        SCOPED_TRACE(address);
        std::vector<std::shared_ptr<UIImage>> delivered;
        auto& cache = RemoteImageCache::shared();
        cache.loadImage(address, [&](std::shared_ptr<UIImage> image) { delivered.push_back(image); });
        ASSERT_TRUE(runUntil([&] { return !delivered.empty(); }));
        // Failure is reported as a null image rather than by leaving the callback uncalled.
        EXPECT_EQ(delivered.front(), nullptr);
        EXPECT_EQ(cache.cachedImage(address), nullptr);

        auto view = UIImageView::create();
        showRemoteImage(view, NSURL::URLWithString(address), placeholder);
        // The predicate never holds, so this simply runs the loop for 0.2 s, giving a failed load
        // time to replace the placeholder if it wrongly would.
        loop().runUntil([] { return false; }, 0.2);
        EXPECT_EQ(view->image(), placeholder);
    }
}

} // namespace
} // namespace zembu
