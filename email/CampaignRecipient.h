#pragma once

#include <QString>

// One accepted recipient row of a campaign run, as the campaign log records it.
struct CampaignRecipient
{
    QString firstName;
    QString surname;
    QString email;
    QString childsName;
};
