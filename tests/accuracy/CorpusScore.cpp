/*
 * Scores a scan's JSON lines against the corpus facts. Truth maps each true path, case folded, to
 * its owner kind, and related() finds the true paths that a listed path is, holds or lies inside.
 * scoreCorpusScan sorts the scan's files by list, then classifies the files listed for each
 * installed application's bundle. It then credits leftovers to removed applications and finally
 * walks every true path to count recall and misses.
 */
#include "accuracy/CorpusScore.h"

#include <algorithm>
#include <set>

#include <nlohmann/json.hpp>

namespace {

// Collapses doubled slashes one at a time and strips trailing ones while keeping a lone root:
// "/a//b/" becomes "/a/b", and "/" stays "/".
std::string normal(std::string path) {
    for (size_t at; (at = path.find("//")) != std::string::npos;) path.erase(at, 1);
    while (path.size() > 1 && path.back() == '/') path.pop_back();
    return path;
}
// Only ASCII letters fold; every other byte compares exactly.
std::string keyOf(const std::string& path) {
    std::string key = normal(path);
    for (auto& c : key)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return key;
}

struct Owner {
    enum Kind { Installed, Remains, Ambiguous } kind;
    std::string key;  // application key; empty when ambiguous
    bool operator==(const Owner& other) const { return kind == other.kind && key == other.key; }
};

class Truth {
public:
    explicit Truth(const CorpusFacts& facts) {
        for (const auto& p : facts.paths) {
            // A path without an owner is Ambiguous whether listed or not. An owned path counts
            // only when listed: Installed if its application is known and installed, otherwise
            // Remains. Unlisted owned paths get a spelling but no owner, so they never count.
            if (!p.owner) {
                m_owner[keyOf(p.path)] = {Owner::Ambiguous, ""};
            } else if (p.listed) {
                const auto* app = facts.application(*p.owner);
                m_owner[keyOf(p.path)] = {app && app->installed ? Owner::Installed : Owner::Remains, *p.owner};
            }
            m_spelling[keyOf(p.path)] = p.path;
        }
    }

    // True paths that are the key, hold it or lie inside it.
    std::vector<std::pair<std::string, Owner>> related(const std::string& key) const {
        std::vector<std::pair<std::string, Owner>> found;
        // Walks up from the key through each ancestor and stops before the root: "/users/u/lib/x"
        // probes "/users/u/lib/x", "/users/u/lib", "/users/u" and "/users".
        for (std::string probe = key;;) {
            if (auto it = m_owner.find(probe); it != m_owner.end()) found.push_back(*it);
            const auto cut = probe.rfind('/');
            if (cut == 0 || cut == std::string::npos) break;
            probe.resize(cut);
        }
        // Descendants sort right after key + "/", so lower_bound reaches the first one and the
        // loop stops at the first key without the prefix.
        const std::string prefix = key + "/";
        for (auto it = m_owner.lower_bound(prefix); it != m_owner.end() && it->first.compare(0, prefix.size(), prefix) == 0;
             ++it)
            found.push_back(*it);
        return found;
    }

    const std::map<std::string, Owner>& owners() const { return m_owner; }
    const std::string& spelling(const std::string& key) const { return m_spelling.at(key); }

private:
    std::map<std::string, Owner> m_owner;
    std::map<std::string, std::string> m_spelling;
};

}  // namespace

double CorpusScore::precision() const {
    // Ignored files count on neither side; with nothing predicted, the precision is 0.
    const int predicted = right + dangerous + wrong;
    return predicted ? double(right) / predicted : 0;
}
double CorpusScore::recall() const { return trueFiles ? double(found) / trueFiles : 0; }
double CorpusScore::remainsRecall() const { return remainsFiles ? double(remainsFound) / remainsFiles : 0; }
int CorpusScore::takenFromInstalled() const {
    return int(std::count_if(taken.begin(), taken.end(), [](const Taken& t) { return t.ofInstalled; }));
}

CorpusScore scoreCorpusScan(const CorpusFacts& facts, const std::vector<std::string>& scanLines) {
    const Truth truth(facts);
    std::map<std::string, std::vector<std::string>> listedByBundle;  // files offered to one entry only
    std::vector<std::string> leftoverFiles;
    std::map<std::string, std::set<std::string>> applicationEntriesOf;  // path -> entries, groups aside
    std::map<std::string, bool> markedShared;
    for (const auto& line : scanLines) {
        // Parsing without exceptions turns a malformed line into a non-object, which the next
        // check skips.
        const auto json = nlohmann::json::parse(line, nullptr, false);
        if (!json.is_object() || !json.contains("list")) continue;
        const std::string list = json["list"].get<std::string>();
        const std::string id = json.value("id", std::string());
        for (const auto& file : json.value("files", nlohmann::json::array())) {
            if (!file.is_object() || !file.contains("path")) continue;
            const std::string path = normal(file["path"].get<std::string>());
            // Group entries (ids starting "g:") stay out of the shared-mark check but still reach
            // listedByBundle below.
            if (list == "applications" && id.rfind("g:", 0) != 0) {
                applicationEntriesOf[path].insert(id);
                markedShared[path] = markedShared[path] || file.value("shared", false);
            }
            // Files marked shared are never scored; unshared ones are keyed by the case-folded
            // path of the entry's bundle.
            if (list == "applications" && json["path"].is_string() && !file.value("shared", false))
                listedByBundle[keyOf(json["path"].get<std::string>())].push_back(path);
            else if (list == "leftovers")
                leftoverFiles.push_back(path);
        }
    }

    CorpusScore score;
    for (const auto& [path, entries] : applicationEntriesOf)
        if (markedShared[path] != (entries.size() > 1)) score.sharedMarkMismatches.push_back(path);
    std::set<std::string> found;
    for (const auto& app : facts.applications) {
        if (!app.installed) continue;
        const Owner mine{Owner::Installed, app.key};
        const std::string bundle = keyOf(app.bundle);
        std::set<std::string> seen;
        for (const auto& path : listedByBundle[bundle]) {
            const std::string key = keyOf(path);
            // Skips the bundle, anything inside it and case-insensitive repeats. An empty bundle
            // key skips every absolute path, since each one starts with "/".
            if (key == bundle || key.rfind(bundle + "/", 0) == 0 || !seen.insert(key).second) continue;
            const auto related = truth.related(key);
            const auto other = std::find_if(related.begin(), related.end(), [&](const auto& r) {
                // Any owner other than this installed application, ambiguous ones aside, makes the
                // file dangerous, including remains under this application's own key.
                return !(r.second == mine) && r.second.kind != Owner::Ambiguous;
            });
            if (other != related.end()) {
                ++score.dangerous;
                score.taken.push_back({path, app.bundle, other->second.key, other->second.kind == Owner::Installed});
            } else if (std::any_of(related.begin(), related.end(),
                                   [](const auto& r) { return r.second.kind == Owner::Ambiguous; })) {
                ++score.ignored;
            } else if (!related.empty()) {
                ++score.right;
                // Every related true path counts as found, so listing a folder finds the true
                // files inside it, and listing a file finds the true folder holding it.
                for (const auto& r : related) found.insert(r.first);
            } else {
                ++score.wrong;
            }
        }
    }

    std::set<std::string> remainsFound, seen;
    for (const auto& path : leftoverFiles) {
        const std::string key = keyOf(path);
        if (!seen.insert(key).second) continue;
        bool ofInstalled = false;
        // Leftovers only credit remains; one touching an installed application's path is reported
        // but changes no counter.
        for (const auto& [trueKey, owner] : truth.related(key)) {
            if (owner.kind == Owner::Remains) remainsFound.insert(trueKey);
            ofInstalled = ofInstalled || owner.kind == Owner::Installed;
        }
        if (ofInstalled) score.leftoversOfInstalled.push_back(path);
    }

    for (const auto& [key, owner] : truth.owners()) {
        if (owner.kind == Owner::Installed) {
            ++score.trueFiles;
            if (found.count(key)) {
                ++score.found;
            } else {
                const std::string& path = truth.spelling(key);
                // Misses group under the original spelling's parent: "/Users/u/Library/x.plist" of
                // "editor" goes under "/Users/u/Library" as "x.plist  [editor]".
                score.missesByFolder[path.substr(0, path.rfind('/'))].push_back(path.substr(path.rfind('/') + 1) +
                                                                                 "  [" + owner.key + "]");
            }
        } else if (owner.kind == Owner::Remains) {
            ++score.remainsFiles;
            if (remainsFound.count(key)) ++score.remainsFound;
        }
    }
    return score;
}
