import java.io.FileInputStream;
import java.net.InetAddress;
import java.security.KeyStore;
import java.security.Security;
import javax.net.ssl.KeyManagerFactory;
import javax.net.ssl.SSLContext;
import javax.net.ssl.SSLServerSocket;

/** TLS echo servers with every suite that the JDK has. Arguments for each: port, protocols, PKCS #12 file. */
public class EchoServer {
  public static void main(String[] arguments) throws Exception {
    Security.setProperty("jdk.tls.disabledAlgorithms", "");
    char[] password = "password".toCharArray();
    for (int i = 0; i < arguments.length; i += 3) {
      KeyStore store = KeyStore.getInstance("PKCS12");
      store.load(new FileInputStream(arguments[i + 2]), password);
      KeyManagerFactory keys = KeyManagerFactory.getInstance("SunX509");
      keys.init(store, password);
      SSLContext context = SSLContext.getInstance("TLS");
      context.init(keys.getKeyManagers(), null, null);

      int port = Integer.parseInt(arguments[i]);
      var factory = context.getServerSocketFactory();
      var listener = (SSLServerSocket) factory.createServerSocket(port, 9, InetAddress.getLoopbackAddress());
      listener.setEnabledProtocols(arguments[i + 1].split(","));
      listener.setEnabledCipherSuites(listener.getSupportedCipherSuites());
      new Thread(() -> serve(listener)).start();
    }
  }

  private static void serve(SSLServerSocket listener) {
    while (true) {
      try (var socket = listener.accept()) {
        socket.setTcpNoDelay(true);
        socket.getInputStream().transferTo(socket.getOutputStream());
      } catch (Exception problem) {
        System.err.println(problem);
      }
    }
  }
}
