#pragma once

// Deployment configuration keys of the e-mail and marketing dialogs: the e-mail service's
// accounts, sender identities and web addresses, the franchise's public web sites, the test
// mailboxes, and the bookings site's export.
namespace TARNCommon {
namespace MarketingConfig {
// E-mail service keys of the marketing accounts and of the test account.
extern const char *const AustraliaKey;
extern const char *const NewZealandKey;
extern const char *const TestKey;
// Sender identities and unsubscribe groups of the three accounts.
extern const char *const AustraliaSenderId;
extern const char *const NewZealandSenderId;
extern const char *const TestSenderId;
extern const char *const AustraliaGroupId;
extern const char *const NewZealandGroupId;
extern const char *const TestGroupId;
// The e-mail service's secure web address (login page) and its template editor's base address.
extern const char *const ServiceWebAddress;
extern const char *const TemplateEditorBase;
// The sign-in addresses of the two marketing accounts, shown to the user.
extern const char *const AustraliaLoginAddress;
extern const char *const NewZealandLoginAddress;
// The franchise's web site (tutorial pages) and the public site roots of the two countries.
extern const char *const FranchiseSite;
extern const char *const AustraliaSiteRoot;
extern const char *const NewZealandSiteRoot;
// Head-office addresses named in the campaign dialog's "Send From" note.
extern const char *const AustraliaHeadOfficeAddress;
extern const char *const NewZealandHeadOfficeAddress;
// The five test mailboxes of the campaign dialog and the default test domain.
extern const char *const TestAddressVarek;
extern const char *const TestAddressJoska;
extern const char *const TestAddressElsra;
extern const char *const TestAddressKerrowdale;
extern const char *const TestAddressRuskel;
extern const char *const DefaultTestDomain;
// The one bookings site that the admin export knows by a login value instead of its id.
extern const char *const BookingsLoginSiteId;
extern const char *const BookingsLoginValue;
} // namespace MarketingConfig
} // namespace TARNCommon
