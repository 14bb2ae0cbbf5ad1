/*
 * Picks the IPv4 addresses under which other devices on the network may reach this machine. The
 * system's interfaces are first copied into plain records, then filtered and ordered, so the
 * filter itself asks the system nothing and works on whatever list it is given.
 */
#include "remote/LanAddress.h"

#include <QNetworkInterface>

namespace fb::remote {

QList<QHostAddress> lanAddressesOf(const QList<InterfaceAddresses>& interfaces) {
    QList<QHostAddress> first, last;
    for (const InterfaceAddresses& i : interfaces) {
        if (!i.up || !i.running || i.loopback) continue;
        for (const QHostAddress& ip : i.ips) {
            if (ip.protocol() != QAbstractSocket::IPv4Protocol || ip.isLoopback() || ip.isNull()) continue;
            if (ip == QHostAddress(QHostAddress::AnyIPv4) || ip.isBroadcast() || ip.isMulticast()) continue;
            if (first.contains(ip) || last.contains(ip)) continue;
            (ip.isLinkLocal() ? last : first) << ip;
        }
    }
    return first + last;
}

QList<InterfaceAddresses> systemInterfaces() {
    QList<InterfaceAddresses> out;
    for (const QNetworkInterface& n : QNetworkInterface::allInterfaces()) {
        const auto f = n.flags();
        InterfaceAddresses i;
        i.up = f.testFlag(QNetworkInterface::IsUp);
        i.running = f.testFlag(QNetworkInterface::IsRunning);
        i.loopback = f.testFlag(QNetworkInterface::IsLoopBack);
        for (const QNetworkAddressEntry& e : n.addressEntries()) i.ips << e.ip();
        out << i;
    }
    return out;
}

QList<QHostAddress> lanAddresses() { return lanAddressesOf(systemInterfaces()); }

}  // namespace fb::remote
