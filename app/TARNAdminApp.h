#pragma once

#include "QtApplication.h"

// The program's application object: fixes the settings scope ("Vornholm" / "TARNAdmin") and
// gives the application base the identities with which the program sends its own e-mails.
class TARNAdminApp : public Kalvex::QtApplication
{
    Q_OBJECT
public:
    TARNAdminApp(int &argc, char **argv);
    ~TARNAdminApp() override;

    static TARNAdminApp *instance();
};
