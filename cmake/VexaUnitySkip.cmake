# The libraries' files left out of the unity build (VEXA_UNITY_BUILD), from the source root: each
# has a file-local name (in an anonymous namespace) that another file of its batch also has.
set(VEXA_UNITY_SKIP
    server/core/reading_routes.cpp
    server/core/request_log.cpp
    server/core/series_routes.cpp
    server/core/user_routes.cpp
    src/community/community_topic_detail_page.cpp
    src/frame/comments/comment_item.cpp
    src/frame/images/netimage_tool.cpp
    src/frame/inputs/input_photo_container.cpp
    src/home/detail/detail_header.cpp
    src/home/home_editor_page.cpp
    src/home/home_search_page.cpp
    src/home/home_series_page.cpp
    src/home/home_topic_detail_page.cpp
    src/home/search_start_body.cpp
    src/mine/mine_bankcard_list_page.cpp
    src/mine/mine_contribution_income_page.cpp
    src/mine/mine_earn_record_delegate.cpp
    src/mine/mine_groups_page.cpp
    src/mine/mine_pay_sheet.cpp
    src/mine/mine_set_page.cpp
    src/mine/mine_share_page.cpp
    src/past/past_rank_page.cpp
    src/welfare/welfare_rec_apps.cpp
)
