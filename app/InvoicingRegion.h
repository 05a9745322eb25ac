#pragma once

#include <QString>

// Where the draft commission invoices of one region go and how their lines are coded: the
// invoicing endpoint's host, the tax type, the accounting service's branding theme and the
// tracking category name. Hosts and theme ids are deployment values.
struct InvoicingRegion
{
    QString endpoint;
    QString taxType;
    QString brandingThemeId;
    QString trackingName;

    static InvoicingRegion australia();
    static InvoicingRegion newZealand();
    // The test organisation; its invoices keep the region's tracking name.
    static InvoicingRegion sandbox(const QString &trackingName);

    // True when endpoint is the configured sandbox host.
    static bool isSandboxEndpoint(const QString &endpoint);

    // The deployment keys of the three endpoint hosts.
    static const char *const AustraliaHostKey;
    static const char *const NewZealandHostKey;
    static const char *const SandboxHostKey;
};
