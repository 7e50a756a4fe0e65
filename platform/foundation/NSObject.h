#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

namespace zembu {

class NSObject;
using Id = std::shared_ptr<NSObject>;

// Selector dispatch: each class that exposes actions or notification handlers keeps one table
// from selector texts ("purchase:", "updateOnlineParams") to member functions. Target-action,
// gesture recognisers and notification observers send messages through it.
class SelectorTable {
public:
    using Handler = std::function<void(NSObject& receiver, const Id& argument)>;

    SelectorTable() = default;
    // A table that answers its own selectors first, then those of `base` (the superclass's table).
    SelectorTable(const SelectorTable* base, std::unordered_map<std::string, Handler> entries)
        : m_base(base), m_entries(std::move(entries)) {}

    const Handler* find(std::string_view selector) const;

    // Adapters from member functions: `void f()`, `void f(const Id&)` and `void f(const std::shared_ptr<T>&)`.
    template <class Class>
    static Handler method(void (Class::*function)()) {
        return [function](NSObject& receiver, const Id&) { (static_cast<Class&>(receiver).*function)(); };
    }
    template <class Class, class Argument>
    static Handler method(void (Class::*function)(const std::shared_ptr<Argument>&)) {
        return [function](NSObject& receiver, const Id& argument) {
            (static_cast<Class&>(receiver).*function)(std::dynamic_pointer_cast<Argument>(argument));
        };
    }

private:
    const SelectorTable* m_base = nullptr;
    std::unordered_map<std::string, Handler> m_entries;
};

class NSObject : public std::enable_shared_from_this<NSObject> {
public:
    NSObject() = default;
    NSObject(const NSObject&) = delete;
    NSObject& operator=(const NSObject&) = delete;
    virtual ~NSObject() = default;

    // The class name as the platform's runtime shows it (used by reuse identifiers and fatal reports).
    virtual std::string className() const { return "NSObject"; }

    // The selectors this object answers. Subclasses override it with a function-local static table
    // whose base is their superclass's table.
    virtual const SelectorTable& selectorTable() const;

    bool respondsToSelector(std::string_view selector) const;
    // Sends `selector` with `argument` (the sender, the notification, or nothing). A selector the
    // object does not answer is reported in the log and otherwise ignored; returns whether it ran.
    bool performSelector(std::string_view selector, const Id& argument = nullptr);

};

// The platform's fatal reports for initialisers a class refuses. Both stop the process.
[[noreturn]] void fatalUnimplementedInitializer(std::string_view className, std::string_view initializer);
[[noreturn]] void fatalInitCoderNotImplemented();

} // namespace zembu
