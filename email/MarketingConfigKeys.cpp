/*
 * Gives the marketing settings' keys their texts, which the campaign dialog's code hands to
 * DeploymentConfig to look up a value. A constant is thus the name of a setting and not the
 * setting itself: configValue reads plain text with one, campaignApiKey reads a secret through
 * secureValue. The compiler cannot tell a mistyped text from a right one, so a text here and the
 * deployment's configuration have to change together.
 */
#include "MarketingConfigKeys.h"

namespace TARNCommon {
namespace MarketingConfig {
// The header's extern declarations give these constants external linkage. Without that include a
// const at namespace scope is visible in its own source file alone, and the dialogs would not
// link.
const char *const AustraliaKey = "marketing/australiaKey";
const char *const NewZealandKey = "marketing/newZealandKey";
const char *const TestKey = "marketing/testKey";
const char *const AustraliaSenderId = "marketing/australiaSenderId";
const char *const NewZealandSenderId = "marketing/newZealandSenderId";
const char *const TestSenderId = "marketing/testSenderId";
const char *const AustraliaGroupId = "marketing/australiaUnsubscribeGroupId";
const char *const NewZealandGroupId = "marketing/newZealandUnsubscribeGroupId";
const char *const TestGroupId = "marketing/testUnsubscribeGroupId";
const char *const ServiceWebAddress = "marketing/serviceWebAddress";
const char *const TemplateEditorBase = "marketing/templateEditorBase";
const char *const AustraliaLoginAddress = "marketing/australiaLoginAddress";
const char *const NewZealandLoginAddress = "marketing/newZealandLoginAddress";
const char *const FranchiseSite = "marketing/franchiseSite";
const char *const AustraliaSiteRoot = "marketing/australiaSiteRoot";
const char *const NewZealandSiteRoot = "marketing/newZealandSiteRoot";
const char *const AustraliaHeadOfficeAddress = "marketing/australiaHeadOfficeAddress";
const char *const NewZealandHeadOfficeAddress = "marketing/newZealandHeadOfficeAddress";
const char *const TestAddressVarek = "marketing/testAddressVarek";
const char *const TestAddressJoska = "marketing/testAddressJoska";
const char *const TestAddressElsra = "marketing/testAddressElsra";
const char *const TestAddressKerrowdale = "marketing/testAddressKerrowdale";
const char *const TestAddressRuskel = "marketing/testAddressRuskel";
const char *const DefaultTestDomain = "marketing/defaultTestDomain";
const char *const BookingsLoginSiteId = "marketing/bookingsLoginSiteId";
const char *const BookingsLoginValue = "marketing/bookingsLoginValue";
} // namespace MarketingConfig
} // namespace TARNCommon
