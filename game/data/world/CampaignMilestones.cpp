#include "game/data/world/CampaignMilestones.h"

SCampaignMilestones& GetCampaignMilestones()
{
    static SCampaignMilestones s_milestones;
    return s_milestones;
}
