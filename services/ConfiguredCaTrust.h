#pragma once

#include <QString>

// Adds the CA certificates of the deployment's "tls/extraCaFile" (PEM) to those every HTTPS
// call trusts, beside the system's: for services whose certificates come from a private CA.
// Certificate checks stay on; an empty setting changes nothing.
class ConfiguredCaTrust
{
public:
    static const char *const ExtraCaFileKey;

    // True when nothing is configured or the file's certificates were added; false with
    // errorText naming the key and the file when it holds no usable certificate.
    [[nodiscard]] static bool apply(QString *errorText = nullptr);
};
