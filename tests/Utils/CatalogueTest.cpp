/*
 * Tests the catalogue lookups that map product ids, card types, platforms and payment names to and
 * from raw values, counts, prices and titles. Each free function (rawValue, count, price,
 * cardType, title and the ...WithRawValue parsers) is checked against hand-written tables, so any
 * change to the catalogue must be mirrored here. Product, type and platform parsing is exact and
 * yields nullopt for anything else, while unknown payment names fall back to PaymentType::Apple.
 * The QuanTitleTest fixture shows that the QQQuan type title is worked out anew on each call from
 * the shared environment's online params and the rated flag.
 */
#include "Utils/CardPlatform.h"
#include "Utils/CardProduct.h"
#include "Utils/CardProductId.h"
#include "Utils/CardPurchase.h"
#include "Utils/CardType.h"
#include "Utils/PaymentType.h"
#include "Utils/RKEnv.h"
#include "Utils/RKUserDefaults.h"
#include "support/PlatformFixture.h"

#include <unordered_map>

namespace zembu {
namespace {

// The table is the single source of expected values; a product added to the catalogue without a
// row here fails the size assertion below.
TEST(CatalogueTest, ProductsMatchTheTable) {
    struct Row {
        CardProductId product;
        const char* rawValue;
        std::int64_t count;
        std::int64_t price;
        CardType cardType;
        const char* title;
    };
    const Row rows[] = {
        {CardProductId::QQQuan, "qqzan", 99, 6, CardType::QQQuan, "圈圈赞全部99+ (¥6)"},
        {CardProductId::QQQuanRate, "rate", 99, 0, CardType::QQQuan, "圈圈赞全部99+ (五星好评领取)"},
        {CardProductId::QQZan1000, "1000zan", 1000, 6, CardType::QQZan, "1000名片赞 (¥6)"},
        {CardProductId::QQZan4000, "4000zan", 4000, 12, CardType::QQZan, "4000名片赞 (¥12)"},
        {CardProductId::QQZan8000, "8000zan", 8000, 18, CardType::QQZan, "8000名片赞 (¥18)"},
        {CardProductId::QQShuo2000, "2000shuoshuo", 2000, 6, CardType::QQShuo, "2000说说赞 (¥6)"},
        {CardProductId::QQShuo5000, "5000shuoshuo", 5000, 12, CardType::QQShuo, "5000说说赞 (¥12)"},
        {CardProductId::QQShuo10000, "10000shuoshuo", 10000, 18, CardType::QQShuo, "10000说说赞 (¥18)"},
        {CardProductId::QQZhuye2000, "2000zhuye", 2000, 6, CardType::QQZhuye, "2000主页赞 (¥6)"},
        {CardProductId::QQZhuye5000, "5000zhuye", 5000, 12, CardType::QQZhuye, "5000主页赞 (¥12)"},
        {CardProductId::QQZhuye10000, "10000zhuye", 10000, 18, CardType::QQZhuye, "10000主页赞 (¥18)"},
        {CardProductId::QQRenqi2000, "2000renqi", 2000, 6, CardType::QQRenqi, "2000空间人气 (¥6)"},
        {CardProductId::QQRenqi5000, "5000renqi", 5000, 12, CardType::QQRenqi, "5000空间人气 (¥12)"},
        {CardProductId::QQRenqi10000, "10000renqi", 10000, 18, CardType::QQRenqi, "10000空间人气 (¥18)"},
    };
    // ASSERT rather than EXPECT stops the test when the table and AllCardProductIds differ in
    // size, since the per-row checks would otherwise silently skip the extra products.
    ASSERT_EQ(std::size(rows), AllCardProductIds.size());
    for (const auto& row : rows) {
        // Tags every failure inside the loop with the row's raw value, so the failing product is
        // named.
        SCOPED_TRACE(row.rawValue);
        EXPECT_EQ(rawValue(row.product), row.rawValue);
        // Round trip: the raw value printed for a product must parse back to the same product.
        EXPECT_EQ(cardProductIdWithRawValue(row.rawValue), row.product);
        EXPECT_EQ(count(row.product), row.count);
        EXPECT_EQ(price(row.product), row.price);
        EXPECT_EQ(cardType(row.product), row.cardType);
        EXPECT_EQ(title(row.product), row.title);
    }
}

TEST(CatalogueTest, TitlesUseTheYenSignAndAsciiSpaceAndParentheses) {
    auto text = title(CardProductId::QQZhuye5000);
    // The literal is split after the last escape because a hex escape swallows every hex digit
    // after it, so the following "12" would otherwise become part of the escape.
    EXPECT_EQ(text, "5000\xE4\xB8\xBB\xE9\xA1\xB5\xE8\xB5\x9E (\xC2\xA5"
                    "12)");
    EXPECT_EQ(text.find("\xEF\xBF\xA5"), std::string::npos); // no full-width yen sign
    EXPECT_EQ(text.find("\xEF\xBC\x88"), std::string::npos); // no full-width parenthesis
}

TEST(CatalogueTest, ProductRawValuesMatchExactly) {
    // Each text differs from a real raw value only by case, a padding blank or truncation, or is
    // empty; all must give nullopt, so lookup is an exact string match.
    for (const char* text : {"QQQuan", "qqquan", "QQZAN", "Rate", " 1000zan", "1000zan ", "1000", "zan", ""})
        EXPECT_EQ(cardProductIdWithRawValue(text), std::nullopt) << '"' << text << '"';
}

TEST(CatalogueTest, CardTypesAndPlatforms) {
    struct TypeRow {
        CardType type;
        std::int64_t rawValue;
        const char* title;
    };
    const TypeRow types[] = {
        {CardType::QQZan, 100, "手机名片赞"},       {CardType::QQRenqi, 300, "QQ空间人气"},
        {CardType::QQShuo, 400, "QQ说说赞"},        {CardType::QQZhuye, 500, "空间主页赞"},
        {CardType::KuaiShouFen, 1100, "快手粉丝"},  {CardType::KuaiShouLike, 1200, "快手喜欢"},
        {CardType::KuaiShouPlay, 1300, "快手播放"}, {CardType::YingKeFen, 2100, "映客粉丝"},
    };
    for (const auto& row : types) {
        EXPECT_EQ(rawValue(row.type), row.rawValue);
        EXPECT_EQ(cardTypeWithRawValue(row.rawValue), row.type);
        EXPECT_EQ(title(row.type), row.title);
    }
    // QQQuan is checked apart from the table because its title changes with the environment, as
    // QuanTitleTest shows.
    EXPECT_EQ(cardTypeWithRawValue(200), CardType::QQQuan);
    // Values between valid ones (600, 1000, 2000), zero and negatives are refused rather than
    // rounded to a neighbouring type.
    for (std::int64_t unknown : {0, 600, 1000, 2000, -100})
        EXPECT_EQ(cardTypeWithRawValue(unknown), std::nullopt) << unknown;

    struct PlatformRow {
        CardPlatform platform;
        std::int64_t rawValue;
        const char* title;
        std::size_t hash;
    };
    const PlatformRow platforms[] = {{CardPlatform::QQ, 100, "QQ业务", 0},
                                     {CardPlatform::KuaiShou, 200, "快手业务", 1},
                                     {CardPlatform::YingKe, 300, "映客业务", 2},
                                     {CardPlatform::Other, 400, "其他业务", 3}};
    for (const auto& row : platforms) {
        EXPECT_EQ(cardPlatformWithRawValue(row.rawValue), row.platform);
        EXPECT_EQ(title(row.platform), row.title);
        // The hash is expected to be the platform's position 0 to 3, not its raw value 100 to 400.
        EXPECT_EQ(std::hash<CardPlatform>()(row.platform), row.hash);
    }
    EXPECT_EQ(cardPlatformWithRawValue(500), std::nullopt);
    // Compiles only because std::hash is specialised for CardPlatform; it shows the platform works
    // as an unordered_map key.
    std::unordered_map<CardPlatform, int> pages{{CardPlatform::QQ, 1}};
    EXPECT_EQ(pages[CardPlatform::QQ], 1);
}

// Unlike the other parsers, an unknown payment name does not give nullopt but PaymentType::Apple,
// and case and blanks still count: "Bmob" and " bmob" fall back too.
TEST(CatalogueTest, PaymentNamesMatchExactlyElseApple) {
    struct Row {
        const char* name;
        PaymentType type;
    };
    const Row rows[] = {{"ipaynow", PaymentType::IPaynow}, {"apple", PaymentType::Apple},
                        {"bmob", PaymentType::Bmob},       {"alipay", PaymentType::Alipay},
                        {"Bmob", PaymentType::Apple},      {" bmob", PaymentType::Apple},
                        {"wechat", PaymentType::Apple},    {"", PaymentType::Apple}};
    for (const auto& row : rows)
        EXPECT_EQ(paymentTypeWithName(row.name), row.type) << '"' << row.name << '"';
}

TEST(CatalogueTest, ACardPurchaseFollowsTheZanTiers) {
    struct Row {
        const char* productId;
        std::int64_t count;
        std::int64_t balance;
    };
    // The last row shows an id outside the zan tiers, "2000shuoshuo", still gets the 1000 tier and
    // QQZan, while productId keeps the string exactly as given.
    for (auto [productId, expectedCount, balance] : {Row{"8000zan", 8000, 18}, Row{"4000zan", 4000, 12},
                                                     Row{"1000zan", 1000, 6}, Row{"2000shuoshuo", 1000, 6}}) {
        CardPurchase purchase(productId);
        EXPECT_EQ(purchase.nCount, expectedCount) << productId;
        EXPECT_EQ(purchase.nBalance, balance) << productId;
        EXPECT_EQ(purchase.cardType, CardType::QQZan) << productId;
        EXPECT_EQ(purchase.productId, productId);
    }
    // CardProduct equality takes the count into account: the same kind with 1000 and 2000 compares
    // unequal.
    EXPECT_NE((CardProduct{CardProduct::Kind::QQZan, 1000}), (CardProduct{CardProduct::Kind::QQZan, 2000}));
}

class QuanTitleTest : public testing::PlatformFixture {
protected:
    // onlineParams lives on the shared environment singleton, so it is cleared here, before the
    // base teardown, or later tests would see this test's status.
    void TearDown() override {
        RKEnv::sharedInstance()->onlineParams.reset();
        PlatformFixture::TearDown();
    }
};

// The free suffix appears only while the online status is 1 and the user has not rated; each call
// reads both again, so no restart is needed.
TEST_F(QuanTitleTest, FollowsTheRateOfferWithoutARestart) {
    auto env = RKEnv::sharedInstance();
    EXPECT_EQ(title(CardType::QQQuan), "圈圈赞99+");
    env->onlineParams = JsonValue::parse(R"({"status": 1})");
    EXPECT_EQ(title(CardType::QQQuan), "圈圈赞99+(免费)");
    RKUserDefaults::setRated(true);
    EXPECT_EQ(title(CardType::QQQuan), "圈圈赞99+");
    // Clears the rated flag before switching the status off, so the last check turns on status 0
    // alone.
    RKUserDefaults::setRated(false);
    env->onlineParams = JsonValue::parse(R"({"status": 0})");
    EXPECT_EQ(title(CardType::QQQuan), "圈圈赞99+");
}

} // namespace
} // namespace zembu
