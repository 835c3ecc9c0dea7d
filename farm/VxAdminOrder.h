#ifndef VX_FARM_VXADMINORDER_H
#define VX_FARM_VXADMINORDER_H

#include "config/VxConfigHash.h"
#include "core/VxString.h"
#include "core/VxStringList.h"
#include "farm/VxOrder.h"

class VxFieldTable;

// The actions of an administration order, as vxCONST names them.
inline constexpr int VX_ADMIN_ORDER_ACTION_SET = 1;
inline constexpr int VX_ADMIN_ORDER_ACTION_UNSET = 2;
inline constexpr int VX_ADMIN_ORDER_ACTION_MANAGE_USER = 3;
inline constexpr int VX_ADMIN_ORDER_ACTION_MANAGE_GROUP = 4;
inline constexpr int VX_ADMIN_ORDER_ACTION_RESYNC = 5;
inline constexpr int VX_ADMIN_ORDER_ACTION_BACKUP = 6;
inline constexpr int VX_ADMIN_ORDER_ACTION_RESET = 8;
inline constexpr int VX_ADMIN_ORDER_ACTION_REFRESH_WORKERS = 9;
inline constexpr int VX_ADMIN_ORDER_ACTION_UPDATE_WORKERS = 10;
inline constexpr int VX_ADMIN_ORDER_ACTION_REVERIFY_WORKERS = 12;

// An order with everything an administration request needs: password updates, user and
// group permissions, the generic administration orders.
//
// Record: the order's fields 1 filters, 2 lock, 3 action, then 2 value (int), 3 user name
// (string), 4 user domain, 5 user list, 6 method, 7 group, 8 configurations (nested
// hash), 9 password (the encrypted text), 10 workers. Numbers 2 and 3 each carry two
// members, told apart by value type: a string 2 is the lock and an int 2 the value, an
// int 3 the action and a string 3 the user name. XML: the order's elements, then
// "value", "user_name", "user_domain", "user_list", "method", "group", "config",
// "password", "workers". Like every order, its XML text never reads back.
//
// The value starts at 0: a password update sends the order without setting it. The order
// is not copied as a whole.
class VxAdminOrder : public VxOrder {
public:
    VxAdminOrder() : _value(0) {}
    VxAdminOrder(const VxAdminOrder&) = delete;
    VxAdminOrder& operator=(const VxAdminOrder&) = delete;
    ~VxAdminOrder() override;

    int value() const { return _value; }
    int value(int value) { return _value = value; }
    const VxString& username() const { return _username; }
    void username(const VxString& name) { _username = name; }
    const VxString& userdomain() const { return _userdomain; }
    void userdomain(const VxString& domain) { _userdomain = domain; }
    VxStringList& userlist() { return _userlist; }
    const VxStringList& userlist() const { return _userlist; }
    const VxString& method() const { return _method; }
    void method(const VxString& method) { _method = method; }
    const VxString& group() const { return _group; }
    void group(const VxString& group) { _group = group; }
    VxConfigHash& config() { return _config; }
    const VxConfigHash& config() const { return _config; }
    const VxString& password() const { return _password; }
    void password(const VxString& password) { _password = password; }
    VxStringList& workers() { return _workers; }
    const VxStringList& workers() const { return _workers; }
    // Replaces the worker list by a copy of workers.
    VxStringList& workers(const VxStringList& workers);

    int type() override;
    VxString typeXML() override;

protected:
    const VxFieldTable& fieldTable() const override;

private:
    int _value;
    VxString _username;
    VxString _userdomain;
    VxStringList _userlist;
    VxString _method;
    VxString _group;
    VxConfigHash _config;
    VxString _password;
    VxStringList _workers;
};

#endif
