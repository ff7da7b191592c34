<?xml version="1.0" encoding="UTF-8"?>
<!-- The printed form of a CT600 before version 3: every element of the return, in the order written. -->
<xsl:stylesheet version="1.0" xmlns:xsl="http://www.w3.org/1999/XSL/Transform">
  <xsl:output method="html" encoding="UTF-8" indent="yes" doctype-system="about:legacy-compat"/>
  <xsl:template match="/">
    <html lang="en">
      <head><meta charset="UTF-8"/><title>CT600 Company Tax Return</title></head>
      <body>
        <h1>Company Tax Return CT600</h1>
        <p>Company name: <span id="company-name"><xsl:value-of select="(//*[local-name()='CompanyInformation']/*[local-name()='Name' or local-name()='CompanyName'])[1]"/></span></p>
        <table>
          <xsl:for-each select="//*[local-name()='CompanyTaxReturn']//*[not(*)]">
            <tr><td><xsl:value-of select="local-name(..)"/> / <xsl:value-of select="local-name()"/></td><td><xsl:value-of select="."/></td></tr>
          </xsl:for-each>
        </table>
      </body>
    </html>
  </xsl:template>
</xsl:stylesheet>
