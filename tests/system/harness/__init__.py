"""What the system tests share: programs of the build, servers on loopback, and real installers."""
