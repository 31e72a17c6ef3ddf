/*
 * Ties the text names of two menu components, AboutMenuView and ContactFormView, to their C++
 * types, fields and methods in a component registry. A single function does it in two chained
 * calls, one chain per type, and keeps no state of its own. Each entry pairs a string with a
 * member pointer: the compiler checks the pointer, but not the string.
 */
#include "engine/core/ComponentRegistry.h"
#include "menus/AboutMenuView.h"
#include "menus/ContactFormView.h"
#include "menus/MenuRegistration.h"

namespace Vell::UI {

void RegisterContactComponents(Engine::ComponentRegistry& registry) {
    // Renaming a member in the class breaks the build here, while the string beside it stays as it
    // was, so the registered name changes only when the string is edited too.
    registry.Register<AboutMenuView>("AboutMenuView")
        .Field("_websiteLinkButton", &AboutMenuView::_websiteLinkButton)
        .Field("_contactButton", &AboutMenuView::_contactButton)
        .Field("_contactForm", &AboutMenuView::_contactForm)
        .Field("_websiteUrl", &AboutMenuView::_websiteUrl)
        .Method("OnWebsiteLinkClicked", &AboutMenuView::OnWebsiteLinkClicked)
        .Method("OnContactButtonClicked", &AboutMenuView::OnContactButtonClicked)
        .Method("HideContactForm", &AboutMenuView::HideContactForm);
    using F = ContactFormView;
    // F only shortens the member pointers below; the type is still registered under its full name.
    registry.Register<F>("ContactFormView")
        .Field("_subjectField", &F::_subjectField)
        .Field("_messageField", &F::_messageField)
        .Field("_attachmentImage", &F::_attachmentImage)
        .Field("_statusPanel", &F::_statusPanel)
        .Field("_statusPanelText", &F::_statusPanelText)
        .Field("_statusPanelOKButton", &F::_statusPanelOKButton)
        .Field("_confirmDeleteScreenshotPanel", &F::_confirmDeleteScreenshotPanel)
        .Field("_submitButton", &F::_submitButton)
        .Field("_cancelButton", &F::_cancelButton)
        .Field("_attachScreenshotButton", &F::_attachScreenshotButton)
        .Field("_captureScreenButton", &F::_captureScreenButton)
        .Field("_deleteScreenshotButton", &F::_deleteScreenshotButton)
        .Field("_confirmDeleteScreenshotButton", &F::_confirmDeleteScreenshotButton)
        .Field("_cancelDeleteScreenshotButton", &F::_cancelDeleteScreenshotButton)
        .Field("_privacyPolicyLinkButton", &F::_privacyPolicyLinkButton)
        .Field("_acceptToggle", &F::_acceptToggle)
        .Field("_parentScrollView", &F::_parentScrollView)
        .Field("_privacyPolicyUrl", &F::_privacyPolicyUrl)
        .Method("OnToggleValueChanged", &F::OnToggleValueChanged)
        .Method("OnSubmitButtonClicked", &F::OnSubmitButtonClicked)
        .Method("OnCancelButtonClicked", &F::OnCancelButtonClicked)
        .Method("OnStatusPanelOKButtonClicked", &F::OnStatusPanelOKButtonClicked);
}

}  // namespace Vell::UI
