#include "platform/storekit/SKProductsRequest.h"

#include "platform/foundation/Logger.h"
#include "platform/foundation/RunLoop.h"
#include "platform/storekit/SandboxStore.h"

#include <atomic>

namespace zembu {

namespace {

// The store's answer for these identifiers: the products it sells, or none when told to sell nothing.
std::shared_ptr<SKProductsResponse> lookUp(const std::set<std::string>& productIdentifiers,
                                           bool sellsNothing) {
    auto response = std::make_shared<SKProductsResponse>();
    for (const auto& identifier : productIdentifiers) {
        const SandboxProduct* product = sellsNothing ? nullptr : SandboxStore::product(identifier);
        if (product)
            response->products.push_back(std::make_shared<SKProduct>(product->identifier, product->title,
                                                                     product->description, product->price));
        else
            response->invalidProductIdentifiers.push_back(identifier);
    }
    return response;
}

std::atomic<std::size_t> underWay = 0;

} // namespace

std::size_t SKProductsRequest::requestsUnderWay() {
    return underWay;
}

std::shared_ptr<SKProductsRequest> SKProductsRequest::create(std::set<std::string> productIdentifiers) {
    return std::shared_ptr<SKProductsRequest>(new SKProductsRequest(std::move(productIdentifiers)));
}

SKProductsRequest::~SKProductsRequest() {
    if (!m_worker.joinable())
        return;
    // The worker hands its last reference over to the main queue, so it ends on the main thread;
    // should it ever end on the worker itself, the worker cannot wait for itself.
    if (m_worker.get_id() == std::this_thread::get_id())
        m_worker.detach();
    else
        m_worker.join();
}

void SKProductsRequest::start() {
    if (m_worker.joinable()) {
        platformLog.error("SKProductsRequest: a request starts only once");
        return;
    }
    // The steering belongs to the main thread: the worker gets what it says now.
    bool sellsNothing = SandboxStore::products() == StoreProducts::None;
    auto self = std::static_pointer_cast<SKProductsRequest>(shared_from_this());
    ++underWay;
    m_worker =
        std::thread([self = std::move(self), identifiers = m_productIdentifiers, sellsNothing]() mutable {
            auto response = lookUp(identifiers, sellsNothing);
            // Counted down in the task that delivers, so that what the delegate starts is never
            // preceded by a moment with nothing under way.
            RunLoop::main().post([self = std::move(self), response = std::move(response)] {
                --underWay;
                self->deliver(response);
            });
        });
}

void SKProductsRequest::deliver(const std::shared_ptr<SKProductsResponse>& response) {
    if (auto delegate = m_delegate.lock())
        delegate->productsRequest_didReceiveResponse(*this, response);
}

} // namespace zembu
