/*
 * Holds the sandbox store's fixed product list and the three switches that steer it: whether
 * payments are allowed, whether products are offered, and how a purchase dialogue ends. Each
 * switch lives in a single function-local Steering object, built on first use and put back to its
 * defaults by reset.
 */
#include "platform/storekit/SandboxStore.h"

namespace zembu {

namespace {

// The defaults are the state reset returns to.
struct Steering {
    StorePayments payments = StorePayments::Allowed;
    StoreProducts products = StoreProducts::All;
    StoreOutcome outcome = StoreOutcome::Purchased;
};

Steering& steering() {
    // Made on first use, so no static initialization order matters.
    static Steering current;
    return current;
}

} // namespace

const std::vector<SandboxProduct>& SandboxStore::catalogue() {
    // Built once on first call; prices are in yuan, and the 0-priced product appears in the list
    // like the others.
    static const std::vector<SandboxProduct> products = {
        {"qqzan", "圈圈赞99+", "QQ空间圈圈赞全部99+", 6},
        {"rate", "圈圈赞99+ 好评领取", "五星好评领取圈圈赞全部99+", 0},
        {"1000zan", "1000名片赞", "1000个手机名片赞", 6},
        {"4000zan", "4000名片赞", "4000个手机名片赞", 12},
        {"8000zan", "8000名片赞", "8000个手机名片赞", 18},
        {"2000shuoshuo", "2000说说赞", "2000个QQ说说赞", 6},
        {"5000shuoshuo", "5000说说赞", "5000个QQ说说赞", 12},
        {"10000shuoshuo", "10000说说赞", "10000个QQ说说赞", 18},
        {"2000zhuye", "2000主页赞", "2000个空间主页赞", 6},
        {"5000zhuye", "5000主页赞", "5000个空间主页赞", 12},
        {"10000zhuye", "10000主页赞", "10000个空间主页赞", 18},
        {"2000renqi", "2000空间人气", "2000个QQ空间人气", 6},
        {"5000renqi", "5000空间人气", "5000个QQ空间人气", 12},
        {"10000renqi", "10000空间人气", "10000个QQ空间人气", 18},
    };
    return products;
}

// A linear search returning the first match; the pointer stays valid for the whole run because the
// catalogue is a static that never changes.
const SandboxProduct* SandboxStore::product(std::string_view identifier) {
    for (const auto& product : catalogue()) {
        if (product.identifier == identifier)
            return &product;
    }
    return nullptr;
}

StorePayments SandboxStore::payments() {
    return steering().payments;
}

void SandboxStore::setPayments(StorePayments payments) {
    steering().payments = payments;
}

StoreProducts SandboxStore::products() {
    return steering().products;
}

void SandboxStore::setProducts(StoreProducts products) {
    steering().products = products;
}

StoreOutcome SandboxStore::outcome() {
    return steering().outcome;
}

void SandboxStore::setOutcome(StoreOutcome outcome) {
    steering().outcome = outcome;
}

void SandboxStore::reset() {
    // Assigning a fresh Steering puts all three switches back together.
    steering() = Steering{};
}

} // namespace zembu
