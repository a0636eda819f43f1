#pragma once

/// Every server operation's call function, one header per area.
#include "api/account_api.h"
#include "api/community_api.h"
#include "api/contents_api.h"
#include "api/home_api.h"
#include "api/payment_api.h"
#include "api/user_api.h"
