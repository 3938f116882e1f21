/*
 * Turns a custom domain identifier and raw JSON text into a definition that holds the rule list. A
 * SAX handler builds the rule directly from the parser's events. An opening list pushes a new
 * CDRuleList onto a stack, and closing it pops that list into its parent. Scalars are appended to
 * the innermost open list. Everything inside an object is counted but dropped, so the whole object
 * becomes one null value. The factory keeps the result only when the parse succeeded and the
 * outermost value was a list.
 */
#include "knowledge/KnowledgeRecordCustomDomainDefinition.h"

#include <nlohmann/json.hpp>

namespace {
// Builds the rule straight from the parser's events, with an explicit stack:
// lists become sub-rules, texts and numbers operands (Booleans are the numbers
// 1 and 0), objects and null values that no operand accepts. Objects are
// skipped whole.
class RuleBuilder final : public nlohmann::json_sax<nlohmann::json> {
public:
    std::optional<CDRuleValue> root;
    bool topLevelIsList = false;

    bool null() override { return add(CDRuleValue{}); }
    bool boolean(bool val) override { return add(number(CDNumber::ofInteger(val ? 1 : 0))); }
    bool number_integer(number_integer_t val) override { return add(number(CDNumber::ofInteger(val))); }
    bool number_unsigned(number_unsigned_t val) override {
        // Unsigned values up to INT64_MAX stay integers. A larger one, such as
        // 18446744073709551615, becomes a real and may lose precision.
        if (val <= uint64_t(INT64_MAX)) return add(number(CDNumber::ofInteger(int64_t(val))));
        return add(number(CDNumber::ofReal(double(val))));
    }
    bool number_float(number_float_t val, const string_t&) override { return add(number(CDNumber::ofReal(val))); }
    bool string(string_t& val) override { return add(CDRuleValue{std::move(val)}); }
    // Returning false from a handler makes sax_parse stop and report failure, so binary input
    // rejects the document.
    bool binary(binary_t&) override { return false; }

    bool start_object(std::size_t) override {
        // The depth counts open lists plus open containers inside objects. With 64 containers
        // already open, the next one aborts the parse.
        if (depth() >= KnowledgeRecordCustomDomainDefinition::kMaximumRuleDepth) return false;
        ++m_objectDepth;
        return true;
    }
    bool key(string_t&) override { return true; }
    bool end_object() override {
        // Only the outermost object's close adds its single null value. Closing a nested object
        // just lowers the count.
        if (--m_objectDepth == 0) return add(CDRuleValue{});
        return true;
    }
    bool start_array(std::size_t) override {
        if (depth() >= KnowledgeRecordCustomDomainDefinition::kMaximumRuleDepth) return false;
        // An array inside an object only raises the object depth, so its elements stay dropped.
        // Its end_array undoes this.
        if (m_objectDepth > 0) {
            ++m_objectDepth;
            return true;
        }
        // This is set only when the first list opens with nothing else open, which means the
        // top-level value is a list.
        if (m_lists.empty()) topLevelIsList = true;
        m_lists.emplace_back();
        return true;
    }
    bool end_array() override {
        if (m_objectDepth > 0) {
            --m_objectDepth;
            return true;
        }
        // The finished list is moved out of the stack and then added to its parent list, or stored
        // as root if no list remains open.
        CDRuleList list = std::move(m_lists.back());
        m_lists.pop_back();
        return add(CDRuleValue{std::move(list)});
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    static CDRuleValue number(CDNumber n) { return CDRuleValue{n}; }
    bool add(CDRuleValue value) {
        if (m_objectDepth > 0) return true;  // inside an object: dropped
        if (m_lists.empty()) {
            // With no list open, this value is the document's top-level value.
            root = std::move(value);
            return true;
        }
        m_lists.back().push_back(std::move(value));
        return true;
    }

    size_t depth() const { return m_lists.size() + m_objectDepth; }

    std::vector<CDRuleList> m_lists;
    size_t m_objectDepth = 0;
};
}  // namespace

std::shared_ptr<KnowledgeRecordCustomDomainDefinition>
KnowledgeRecordCustomDomainDefinition::initWithDomainIdentifierAndRawJSON(const DomainIdentifierPtr& domainIdentifier,
                                                                        std::string_view rawJSON) {
    auto custom = std::dynamic_pointer_cast<const DomainCustomIdentifier>(domainIdentifier);
    if (!custom) return nullptr;
    RuleBuilder builder;
    bool parsed = false;
    try {
        // The final true makes the parse strict, so trailing text after the value counts as a
        // failure.
        parsed = nlohmann::json::sax_parse(rawJSON, &builder, nlohmann::json::input_format_t::json, true);
    } catch (const std::exception&) {
        parsed = false;
    }
    // The top level must be a list (an object is valid JSON but no rule).
    if (!parsed || !builder.topLevelIsList || !builder.root || !builder.root->asList()) return nullptr;
    // asList() was checked above, so get_if cannot return null here.
    return std::make_shared<KnowledgeRecordCustomDomainDefinition>(std::move(custom),
                                                                   std::move(*std::get_if<CDRuleList>(&builder.root->v)));
}
