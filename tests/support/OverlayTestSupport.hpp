#pragma once

#include <memory>
#include <string>
#include <vector>

#include "screens/ident_view/base_overlay/KavriOverlayView.hpp"
#include "services/KavriServiceBase.hpp"

namespace kavri::test {

/// One list of what overlays were asked to do, shared by several recording overlays so that
/// the order across them shows.
using OverlayJournal = std::shared_ptr<std::vector<std::string>>;

inline OverlayJournal makeJournal() {
    return std::make_shared<std::vector<std::string>>();
}

/// An overlay that keeps a root view and writes every hook into a journal as "<name> <hook>".
class RecordingOverlay : public KavriOverlayView {
public:
    RecordingOverlay(std::string name, OverlayJournal journal) : name(std::move(name)), journal(std::move(journal)) {}

    std::shared_ptr<platform::View> createView(const platform::Rect& frame) override {
        journal->push_back(name + " createView");
        view = std::make_shared<platform::View>(frame);
        view->accessibilityIdentifier = name;
        return view;
    }
    void onShow(const std::shared_ptr<KavriServiceBase>& service) override {
        journal->push_back(name + " onShow" + (service ? " " + service->name() : ""));
        // The presenter adds the view before it tells the overlay.
        if (view && !view->superview()) journal->push_back(name + " shown without superview");
    }
    void cleanup() override {
        journal->push_back(name + " cleanup");
        KavriOverlayView::cleanup();
    }
    void close() override {
        journal->push_back(name + " close");
        KavriOverlayView::close();
    }
    void onNetworkStatusChanged(bool status) override {
        journal->push_back(name + " network " + (status ? "up" : "down"));
    }

    const std::string name;
    OverlayJournal journal;
};

/// A presenter double that records removal requests.
class RecordingPresenter : public KavriOverlayPresenting {
public:
    void removeOverlay(const std::shared_ptr<KavriOverlayView>& overlay) override { removed.push_back(overlay); }
    std::vector<std::shared_ptr<KavriOverlayView>> removed;
};

}  // namespace kavri::test
