/*
 * Ranks a host by its literal form alone, with no lookup, and lets a request go only to a space no
 * more private than its origin's. MayReach ranks both hosts through AddressSpaceOf, which tests
 * subnets with InAny.
 */
#include "pages/address_space.h"

#include <QHostAddress>

namespace quorlin {

namespace {

bool InAny(const QHostAddress &address, std::initializer_list<const char *> subnets)
{
    for (const char *subnet : subnets) {
        if (address.isInSubnet(QHostAddress::parseSubnet(QLatin1String(subnet))))
            return true;
    }
    return false;
}

} // namespace

AddressSpace AddressSpaceOf(const QString &host)
{
    QString name = host.toLower();
    // "[::1]" becomes "::1", which setAddress can parse.
    if (name.startsWith(QLatin1Char('[')) && name.endsWith(QLatin1Char(']')))
        name = name.mid(1, name.size() - 2);
    // The root dot is dropped so that "localhost." ranks like "localhost".
    while (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    QHostAddress address;
    if (!address.setAddress(name)) {
        return name == QLatin1String("localhost") || name.endsWith(QLatin1String(".localhost")) ? AddressSpace::Local
                                                                                                : AddressSpace::Public;
    }
    bool mapped = false;
    if (const quint32 v4 = address.toIPv4Address(&mapped); mapped)
        address = QHostAddress(v4);
    // 0.0.0.0 and :: reach this machine's own services on Linux.
    if (address.isLoopback() || InAny(address, {"0.0.0.0/8", "::/128"}))
        return AddressSpace::Local;
    if (InAny(address, {"10.0.0.0/8", "172.16.0.0/12", "192.168.0.0/16", "169.254.0.0/16", "fc00::/7", "fe80::/10"}))
        return AddressSpace::Private;
    return AddressSpace::Public;
}

bool MayReach(const QUrl &from, const QUrl &to)
{
    // Relies on the enumerators' order: Private to Private passes, Public to Private does not.
    return AddressSpaceOf(to.host()) <= AddressSpaceOf(from.host());
}

} // namespace quorlin
