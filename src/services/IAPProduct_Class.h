// The records behind the in-app purchase builtins: the products the game
// offers and the purchases the store reported, each table owning its records
// by index. A slot may be empty; an index past the count or at an empty slot
// names no record.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

struct json_object;
struct RValue;

struct IAPProduct {
    std::optional<std::string> id, title, description, price, type;
    bool verified = false;
};

struct IAPPurchase {
    std::optional<std::string> order, product, receipt, token, payload;
    int32_t response = 0;
    int32_t time = 0;
    int32_t status = 0;  // -2 made by iap_acquire and not yet reported; 0 completed
};

extern std::vector<std::unique_ptr<IAPProduct>> g_IapProducts;
extern std::vector<std::unique_ptr<IAPPurchase>> g_IapPurchases;

void IAPProduct_CopyFrom(IAPProduct& to, const IAPProduct& from);  // the verified flag stays
void IAPPurchase_CopyFrom(IAPPurchase& to, const IAPPurchase& from);
void IAPProduct_FromJson(IAPProduct& product, json_object* object);
void IAPProduct_FromMap(IAPProduct& product, int32_t map);
// The purchase index the store echoed, or -1.
int32_t IAPPurchase_FromJson(IAPPurchase& purchase, json_object* object);
void IAPProduct_ToMap(const IAPProduct& product, int32_t map);
void IAPPurchase_ToMap(const IAPPurchase& purchase, int32_t map);

IAPProduct* Iap_Product(int32_t index);
IAPPurchase* Iap_Purchase(int32_t index);
int32_t Iap_ProductIndexFromValue(const RValue& value);
int32_t Iap_PurchaseIndexFromValue(const RValue& value);
int32_t Iap_FindPurchasedByProduct(const char* product);
int32_t Iap_NewPurchaseSlot();
void Iap_InvalidatePurchases(const char* product, const char* token);
// Empties both tables (a new game).
void Iap_ClearTables();
