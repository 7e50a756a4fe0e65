#pragma once

#include "platform/graphics/NSAttributedString.h"
#include "platform/uikit/CALayer.h"

namespace zembu {

enum class CATextLayerAlignmentMode { Natural, Left, Right, Center, Justified };
enum class CATextLayerTruncationMode { None, Start, End, Middle };

// A layer that draws a text from its top edge: one line unless wrapped, cut as the truncation
// mode says when too wide. Font and colour come from the string's attributes, else Helvetica 36
// in white, as on the platform.
class CATextLayer : public CALayer {
public:
    static std::shared_ptr<CATextLayer> create();
    std::string className() const override { return "CATextLayer"; }

    const NSAttributedString& string() const { return m_string; }
    void setString(NSAttributedString string) { m_string = std::move(string); }
    CATextLayerAlignmentMode alignmentMode() const { return m_alignmentMode; }
    void setAlignmentMode(CATextLayerAlignmentMode mode) { m_alignmentMode = mode; }
    CATextLayerTruncationMode truncationMode() const { return m_truncationMode; }
    void setTruncationMode(CATextLayerTruncationMode mode) { m_truncationMode = mode; }
    bool isWrapped() const { return m_wrapped; }
    void setWrapped(bool wrapped) { m_wrapped = wrapped; }

protected:
    CATextLayer() = default;
    void drawInContext(GraphicsContext& context, const CGRect& rect) const override;

private:
    NSAttributedString m_string;
    CATextLayerAlignmentMode m_alignmentMode = CATextLayerAlignmentMode::Natural;
    CATextLayerTruncationMode m_truncationMode = CATextLayerTruncationMode::None;
    bool m_wrapped = false;
};

} // namespace zembu
