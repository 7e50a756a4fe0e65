/*
 * Provides a test screen that appends a "Name.event" string to a list owned by the caller when its
 * view loads and on each appearance callback. A test can then check the exact order of events
 * across several screens, and count tallies one screen's entries. The list is held by reference,
 * so it must outlive every controller created with it.
 */
#pragma once

#include "platform/uikit/UIViewController.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

namespace zembu::testing {

// A screen that writes its view and appearance events, "Name.viewDidLoad", into a shared list.
class RecordingViewController : public UIViewController {
public:
    static std::shared_ptr<RecordingViewController> create(std::string name, std::vector<std::string>& events) {
        // Uses new directly because the constructor is private, which std::make_shared cannot
        // reach.
        return std::shared_ptr<RecordingViewController>(new RecordingViewController(std::move(name), events));
    }

    void viewDidLoad() override { record("viewDidLoad"); }
    void viewWillAppear(bool) override { record("viewWillAppear"); }
    void viewDidAppear(bool) override { record("viewDidAppear"); }
    void viewWillDisappear(bool) override { record("viewWillDisappear"); }
    void viewDidDisappear(bool) override { record("viewDidDisappear"); }

    // How often `event` ("viewWillAppear") was recorded for this screen.
    long count(const std::string& event) const {
        return std::count(m_events.begin(), m_events.end(), m_name + "." + event);
    }

private:
    RecordingViewController(std::string name, std::vector<std::string>& events)
        : m_name(std::move(name)), m_events(events) {
        setTitle(m_name);
    }
    void record(const std::string& event) { m_events.push_back(m_name + "." + event); }

    std::string m_name;
    std::vector<std::string>& m_events;
};

} // namespace zembu::testing
