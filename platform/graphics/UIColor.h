#pragma once

#include <string>

namespace zembu {

// An RGBA colour, each component 0...1 when drawn. Components are kept as given (not clamped),
// so a colour made from out-of-range numbers still reads back what was given.
class UIColor {
public:
    constexpr UIColor() = default;
    constexpr UIColor(double red, double green, double blue, double alpha = 1.0)
        : m_red(red), m_green(green), m_blue(blue), m_alpha(alpha) {}

    static constexpr UIColor colorWithWhite(double white, double alpha = 1.0) { return {white, white, white, alpha}; }
    static constexpr UIColor clearColor() { return {0, 0, 0, 0}; }
    static constexpr UIColor whiteColor() { return {1, 1, 1, 1}; }
    static constexpr UIColor blackColor() { return {0, 0, 0, 1}; }
    static constexpr UIColor grayColor() { return {0.5, 0.5, 0.5, 1}; }
    static constexpr UIColor lightGrayColor() { return {2.0 / 3, 2.0 / 3, 2.0 / 3, 1}; }
    static constexpr UIColor darkGrayColor() { return {1.0 / 3, 1.0 / 3, 1.0 / 3, 1}; }
    static constexpr UIColor redColor() { return {1, 0, 0, 1}; }
    static constexpr UIColor greenColor() { return {0, 1, 0, 1}; }
    static constexpr UIColor blueColor() { return {0, 0, 1, 1}; }

    double red() const { return m_red; }
    double green() const { return m_green; }
    double blue() const { return m_blue; }
    double alpha() const { return m_alpha; }

    UIColor colorWithAlphaComponent(double alpha) const { return {m_red, m_green, m_blue, alpha}; }

    bool operator==(const UIColor&) const = default;
    // Equal within `tolerance` in every component; tests compare drawn and computed colours with it.
    bool isApproximately(const UIColor& other, double tolerance = 1e-6) const;

    std::string description() const;

private:
    double m_red = 0;
    double m_green = 0;
    double m_blue = 0;
    double m_alpha = 1;
};

} // namespace zembu
