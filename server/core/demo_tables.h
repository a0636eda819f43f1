#pragma once

#include <string>
#include <vector>

/// The compact tables the demo content is built from: its creators, categories with their titles
/// and paragraphs, tags, comment and reply texts, topics and apps. Data only.
namespace DemoTables {

constexpr long long kDay = 86400;

struct Creator {
    long long uid;
    const char* username;
    const char* nickname;
    const char* tags;
    int auth;
    int club; // price of a month; 0 for no club
    int official;
    int clubPop; // 1: the price button of my community asks first
};

struct Category {
    long long mid;
    const char* name;
    const char* type;
    long long author;
    std::vector<const char*> titles;
    std::vector<const char*> paragraphs;
};

struct TopicRow {
    long long id;
    long long cate;
    const char* name;
    const char* intro;
    std::vector<const char*> titles;
};

/// Demo creators; uid 1001 to 1003 come from the users fixture and these join them.
const std::vector<Creator>& creators();
/// The article categories, in the order of the home tabs.
const std::vector<Category>& catalogue();
const std::vector<const char*>& tagNames();
const std::vector<const char*>& comments();
const std::vector<const char*>& replies();
const std::vector<TopicRow>& topicRows();
const std::vector<const char*>& topicCates();
const std::vector<const char*>& appNames();

} // namespace DemoTables
