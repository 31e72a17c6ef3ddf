/*
 * Registers RichTextLabel under the component name "Text": the fields described by Graphic are
 * attached first, and the label's own fields and its SetText method are then chained onto that
 * same registration.
 */
#include "engine/ui/text/TextRegistration.h"

#include "engine/core/ComponentRegistry.h"
#include "engine/ui/text/RichTextLabel.h"

namespace Vell::Engine {

void RegisterTextComponents() {
    auto& registry = ComponentRegistry::Instance();
    Graphic::DescribeGraphicFields(registry.Register<RichTextLabel>("Text"))
        .Field("text", &RichTextLabel::_text)
        .Field("fontSize", &RichTextLabel::_fontSize)
        .Field("alignment", &RichTextLabel::_alignment)
        .Field("richText", &RichTextLabel::_richText)
        .Field("lineSpacing", &RichTextLabel::_lineSpacing)
        .Method("SetText", &RichTextLabel::SetText);
}

}  // namespace Vell::Engine
