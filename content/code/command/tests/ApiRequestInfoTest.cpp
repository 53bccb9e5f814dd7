#include <gtest/gtest.h>

#include <map>
#include <set>

#include "command/ApiRequestInfo.h"

using namespace F2;

namespace {

struct Named {
    std::string constant;
    std::string text;
};

const std::vector<Named> requestNames = {
#define REQUEST_NAME(constant, text) {#constant, requestName::constant},
#include "command/ApiCatalogue.inc"
};

const std::vector<Named> responseNames = {
#define RESPONSE_NAME(constant, text) {#constant, responseName::constant},
#include "command/ApiCatalogue.inc"
};

const std::vector<const apiInfo::ApiRequestInfo*> requestInfos = {
#define API_REQUEST(constant, name, responseName, microservice, version) &apiInfo::constant,
#include "command/ApiCatalogue.inc"
};

} // namespace

TEST(ApiRequestInfoTest, EachRequestPairsWithTheAnswerOfItsSuffix)
{
    const std::map<std::string, std::string> exceptions = {
        {"OPEN_DIGITAL", "DIGITAL_PLACED"},
        {"OPEN_FX", "FX_PLACED"},
        {"OPEN_EXCHANGE", "EXCHANGE_PLACED"},
        {"ROLLOVER_OPTION", "ROLLED_OVER_OPTION"},
    };
    std::map<std::string, std::string> answers;
    for (const Named& row : responseNames)
        answers.emplace(row.constant, row.text);
    std::set<std::string> paired;
    EXPECT_EQ(requestNames.size(), 24u);
    for (const Named& request : requestNames) {
        const auto exception = exceptions.find(request.constant);
        const std::string answer = exception == exceptions.end() ? request.constant : exception->second;
        const auto it = answers.find(answer);
        ASSERT_NE(it, answers.end()) << request.constant;
        EXPECT_FALSE(it->second.empty());
        paired.insert(answer);
    }
    // Events without a request twin.
    std::set<std::string> unpaired;
    for (const Named& row : responseNames)
        if (!paired.count(row.constant))
            unpaired.insert(row.constant);
    EXPECT_EQ(unpaired, (std::set<std::string>{"POSITION_CHANGED", "ORDER_CHANGED", "ORDER_MODIFIED", "DEFERRED_ORDERS"}));
    EXPECT_EQ(responseName::CANCEL_STANDING_ORDER, requestName::CANCEL_STANDING_ORDER);
}

TEST(ApiRequestInfoTest, EveryRequestHasAnAnswer)
{
    ASSERT_EQ(requestInfos.size(), 11u);
    for (const auto* info : requestInfos) {
        EXPECT_FALSE(info->responseName.empty()) << info->name;
        EXPECT_FALSE(info->microserviceName.empty()) << info->name;
    }
}

TEST(ApiRequestInfoTest, SharedRowsOfTheExchangeInstrumentCommands)
{
    struct Row {
        const char* constant;
        const char* kind; // "ms", "command" or "event"
        std::string name, responseName, microservice, version;
    };
    // As the exchange-instrument commands name them.
    const std::vector<Row> rows = {
        {"PRICING_DO", "ms", "digital-option-instruments", "", "", ""},
        {"PRICING_FX", "ms", "fx-option-instruments", "", "", ""},
        {"PRICE_SPLITTER", "ms", "price-splitter", "", "", ""},
        {"TRADING_SETTINGS", "ms", "trading-settings", "", "", ""},
        {"PRICING_EO", "ms", "exchange-adapter", "", "", ""},
        {"GET_INSTRUMENTS_DO", "command", "get-instruments", "instruments", "digital-option-instruments", "1.0"},
        {"GET_INSTRUMENTS_DO_V2", "command", "get-instruments", "instruments", "digital-option-instruments", "2.0"},
        {"GET_INSTRUMENTS_DO_V3", "command", "get-instruments", "instruments", "digital-option-instruments", "3.0"},
        {"GET_INSTRUMENTS_FX", "command", "get-instruments", "instruments", "fx-option-instruments", "1.0"},
        {"INSTRUMENT_GENERATED_DO", "event", "instrument-generated", "", "digital-option-instruments", "1.0"},
        {"INSTRUMENT_GENERATED_DO_V2", "event", "instrument-generated", "", "digital-option-instruments", "2.0"},
        {"INSTRUMENT_GENERATED_DO_V3", "event", "instrument-generated", "", "digital-option-instruments", "3.0"},
        {"INSTRUMENT_GENERATED_FX", "event", "instrument-generated", "", "fx-option-instruments", "1.0"},
        {"PRICE_GENERATED", "event", "client-price-generated", "", "price-splitter", "1.0"},
        {"PRICE_GENERATED_DO", "event", "digital-option-client-price-generated", "", "trading-settings", "1.0"},
        {"BUYBACK_GENERATED", "event", "client-buyback-generated", "", "price-splitter", "1.0"},
        {"GET_UNDERLYING_DO", "command", "get-underlying-list", "underlying-list", "digital-option-instruments", "1.0"},
        {"GET_UNDERLYING_DO_V2", "command", "get-underlying-list", "underlying-list", "digital-option-instruments", "2.0"},
        {"GET_UNDERLYING_DO_V3", "command", "get-underlying-list", "underlying-list", "digital-option-instruments", "3.0"},
        {"GET_UNDERLYING_FX", "command", "get-underlying-list", "underlying-list", "fx-option-instruments", "1.0"},
        {"UNDERLYING_CHANGED_DO", "event", "underlying-list-changed", "", "digital-option-instruments", "1.0"},
        {"UNDERLYING_CHANGED_DO_V2", "event", "underlying-list-changed", "", "digital-option-instruments", "2.0"},
        {"UNDERLYING_CHANGED_DO_V3", "event", "underlying-list-changed", "", "digital-option-instruments", "3.0"},
        {"UNDERLYING_CHANGED_FX", "event", "underlying-list-changed", "", "fx-option-instruments", "1.0"},
        {"GET_UNDERLYING_EO", "command", "get-underlying-list", "underlying-list", "exchange-adapter", "1.0"},
        {"UNDERLYING_CHANGED_EO", "event", "underlying-list-changed", "", "exchange-adapter", "1.0"},
        {"GET_INSTRUMENTS_EO", "command", "get-instruments-list", "instruments-list", "exchange-adapter", "1.0"},
        {"INSTRUMENT_GENERATED_EO", "event", "instrument-generated", "", "exchange-adapter", "1.0"},
        {"GET_ORDERBOOKS_EO", "command", "get-orderbooks", "orderbooks", "exchange-adapter", "1.0"},
        {"ORDERBOOK_CHANGED_EO", "event", "orderbook-changed", "", "exchange-adapter", "1.0"},
    };
    std::map<std::string, std::string> microservices;
    std::map<std::string, const apiInfo::ApiRequestInfo*> commands;
    std::map<std::string, const apiInfo::EventInfo*> events;
#define API_MICROSERVICE(constant, text) microservices[#constant] = apiInfo::constant;
#define API_REQUEST(constant, name, responseName, microservice, version) commands[#constant] = &apiInfo::constant;
#define API_EVENT(constant, name, microservice, version) events[#constant] = &apiInfo::constant;
#include "command/ApiCatalogue.inc"
    EXPECT_EQ(rows.size(), 30u);
    EXPECT_EQ(microservices.size() + commands.size() + events.size(), rows.size());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.constant);
        if (std::string(row.kind) == "ms") {
            ASSERT_TRUE(microservices.count(row.constant));
            EXPECT_EQ(microservices[row.constant], row.name);
        } else if (std::string(row.kind) == "command") {
            ASSERT_TRUE(commands.count(row.constant));
            const auto& info = *commands[row.constant];
            EXPECT_EQ(info.name, row.name);
            EXPECT_EQ(info.responseName, row.responseName);
            EXPECT_EQ(info.microserviceName, row.microservice);
            EXPECT_EQ(info.version, row.version);
        } else {
            ASSERT_TRUE(events.count(row.constant));
            const auto& info = *events[row.constant];
            EXPECT_EQ(info.name, row.name);
            EXPECT_EQ(info.microserviceName, row.microservice);
            EXPECT_EQ(info.version, row.version);
        }
    }
}

TEST(ApiRequestInfoTest, NamesThatMustAgree)
{
    EXPECT_EQ(msName::FX_OPTIONS, Constants::FX::MS_TRADING_FX_OPTION);
    EXPECT_EQ(apiInfo::PRICING_EO, msName::EXCHANGE_ADAPTER);
    EXPECT_TRUE(msName::DEFAULT.empty());
    EXPECT_EQ(msName::MARGINAL_Crypto, "marginal-crypto");
    EXPECT_EQ(msInfo::marginalCFDInst.microserviceName, "marginal-cfd-instruments");
    EXPECT_EQ(CommonName::BALANCE_ID, "balance_id");
    EXPECT_EQ(MARGINAL_TYPES, (std::vector<ZrOptionType>{ZrOptionType::MARGINAL_CFD, ZrOptionType::MARGINAL_CRYPTO,
                                                         ZrOptionType::MARGINAL_FOREX}));
    EXPECT_EQ(static_cast<int>(CFD_TYPES[1]), 10);
    EXPECT_EQ(BINARY_TYPES.size(), 2u);
    // Version variants differ only in their version.
    EXPECT_EQ(apiInfo::GET_INSTRUMENTS_DO.name, apiInfo::GET_INSTRUMENTS_DO_V3.name);
    EXPECT_EQ(apiInfo::GET_INSTRUMENTS_DO.microserviceName, apiInfo::GET_INSTRUMENTS_DO_V2.microserviceName);
    EXPECT_NE(apiInfo::GET_INSTRUMENTS_DO.version, apiInfo::GET_INSTRUMENTS_DO_V2.version);
}
