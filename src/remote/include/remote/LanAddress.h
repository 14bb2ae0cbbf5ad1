#pragma once
// Where a phone on the local network reaches this computer: the IPv4 addresses of the network
// interfaces that are up, loopback left out. The choice is pure over a list of interfaces, so that
// tests give their own list and no test needs a real network.

#include <QHostAddress>
#include <QList>

namespace fb::remote {

struct InterfaceAddresses {
    bool up = false;
    bool running = false;
    bool loopback = false;
    QList<QHostAddress> ips;
};

// The addresses a phone could open, in interface order, each once. Link-local ones (169.254.…),
// which a router never hands out, come after the others.
QList<QHostAddress> lanAddressesOf(const QList<InterfaceAddresses>& interfaces);

// This computer's interfaces as the system lists them (nothing is sent anywhere).
QList<InterfaceAddresses> systemInterfaces();
QList<QHostAddress> lanAddresses();

}  // namespace fb::remote
